// Hybrids of a folder of awkward names: both halves of the disc, the ISO
// 9660 and Joliet directories and the Mac volume, hold every file under a
// name of its own and give back its own bytes.
#include "builders/iso/IsoImageWriter.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "tests/builders/hfs/HFSVolumeFiles.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using hfstest::Contents;
using hfstest::VolumeFile;

// Composed and decomposed twins, case twins, emoji, ':' and a byte that is
// not UTF-8, with content enough for hfsutils to take the volume.
const std::vector<std::string> kMessyNames = {
    "caf\xC3\xA9.txt", "cafe\xCC\x81.txt", "READ ME.TXT", "read me.txt", "\xF0\x9F\x98\x80.txt",
    "\xF0\x9F\x98\x81.txt", "a:b.txt", "colon:", "lat\xE9n.txt", "plain.txt",
};

class HybridNamesTest : public ScratchFolderTest {
protected:
    HybridNamesTest() : ScratchFolderTest("kavor-hybridnames") {}

    void WriteFiles(std::vector<std::string> names) {
        RunCommand("mkdir -p '" + Path("src") + "'");
        names.push_back("big.bin");
        for (size_t i = 0; i < names.size(); ++i) {
            std::string content = "file " + std::to_string(i) + "\n";
            if (names[i] == "big.bin") content.resize(900000, 'b'); // hfsutils takes no volume under 800K
            fFiles.push_back({names[i], content});
            WriteFile("src/" + names[i], content);
        }
    }

    void BuildImage(unsigned char type, const std::string& image) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetIncludeDTDBFiles(false);
        ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "Names"), noErr);
        isotest::WriteImage(builder, Path(image));
    }

    // xorriso extracts the ISO half whole.
    void CheckISOHalf(const std::string& image) {
        const std::string out = Path(image + "-iso");
        Run("timeout 60 xorriso -osirrox on -indev '" + Path(image) + "' -extract / '" + out + "'");
        EXPECT_EQ(Contents(hfstest::ExtractedFiles(out)), Contents(fFiles));
    }

    // The first 512-byte block of the Apple_HFS partition that mmls finds.
    long HFSPartitionStart(const std::string& image) {
        std::istringstream lines(Run("timeout 20 mmls -t mac '" + Path(image) + "'"));
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Apple_HFS") == std::string::npos) continue;
            std::istringstream fields(line);
            std::string slot, tableSlot, start;
            fields >> slot >> tableSlot >> start;
            return std::stol(start);
        }
        ADD_FAILURE() << "no Apple_HFS partition";
        return 0;
    }

    std::vector<VolumeFile> fFiles;
};

TEST_F(HybridNamesTest, HFSPlusHybridHoldsEveryFileInBothHalves) {
    std::vector<std::string> names = kMessyNames;
    names.push_back(std::string(255, 'n'));
    names.push_back(std::string(254, 'N'));
    WriteFiles(names);
    BuildImage(CHFSBuilder::kHFSPlusHybrid, "plus.img");
    std::vector<VolumeFile> read = hfstest::HFSPlusFiles(Path("plus.img"), HFSPartitionStart("plus.img"));
    EXPECT_EQ(hfstest::RepeatedNames(read), 0u);
    EXPECT_EQ(Contents(read), Contents(fFiles));
    CheckISOHalf("plus.img");
}

TEST_F(HybridNamesTest, HFSHybridHoldsEveryFileInBothHalves) {
    WriteFiles(kMessyNames);
    BuildImage(CHFSBuilder::kHFSHybrid, "hfs.img");
    std::vector<VolumeFile> read = hfstest::HFSRootFiles(Path("hfs.img"), Path());
    EXPECT_EQ(hfstest::RepeatedNames(read), 0u);
    EXPECT_EQ(Contents(read), Contents(fFiles));
    CheckISOHalf("hfs.img");
}

} // namespace
