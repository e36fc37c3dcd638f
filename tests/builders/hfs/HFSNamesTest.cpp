// Names from Linux folders on HFS Plus and HFS volumes, read back by the
// public readers: names that the catalog takes as one (case twins, composed
// and decomposed twins, names a format has no characters for) each reach the
// volume under a name of their own, and every file comes out with its own
// bytes.
#include "builders/iso/IsoImageWriter.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "tests/builders/hfs/HFSVolumeFiles.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using hfstest::Contents;
using hfstest::VolumeFile;

// ASCII text as the big-endian UTF-16 units an HFS Plus catalog key holds.
std::string UTF16BE(const std::string& ascii) {
    std::string units;
    for (char c : ascii) units += std::string(1, '\0') + c;
    return units;
}

class HFSNamesTest : public ScratchFolderTest {
protected:
    HFSNamesTest() : ScratchFolderTest("kavor-hfsnames") {}

    // Writes each name into the src folder with content of its own.
    std::vector<VolumeFile> WriteFiles(const std::vector<std::string>& names) {
        RunCommand("mkdir -p '" + Path("src") + "'");
        std::vector<VolumeFile> files;
        for (size_t i = 0; i < names.size(); ++i) {
            files.push_back({names[i], "file " + std::to_string(i) + " of the folder\n"});
            WriteFile("src/" + names[i], files.back().content);
        }
        return files;
    }

    void BuildImage(unsigned char type, bool partitionMap, const std::string& image) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetCreatePartitionMap(partitionMap);
        // Only the folder's own files are on the volume.
        builder.SetIncludeDTDBFiles(false);
        ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "Names"), noErr);
        isotest::WriteImage(builder, Path(image));
        EXPECT_EQ(ReadFile(image).size(), size_t(builder.GetNumSectors()) * 2048);
    }
};

// Names the HFS Plus catalog folds together, a ':' and a byte that is not
// UTF-8: sleuthkit lists as many distinct names as there are files and reads
// each file's own bytes; 7-Zip extracts them all without a data error.
TEST_F(HFSNamesTest, HFSPlusKeepsEveryFileUnderANameOfItsOwn) {
    std::vector<VolumeFile> files = WriteFiles({
        "READ ME.TXT", "read me.txt",                 // case twins
        "caf\xC3\xA9.txt", "cafe\xCC\x81.txt",        // composed and decomposed
        "\xC3\x9C" "ber.txt", "a:b.txt",              // stored decomposed; ':' stored as '/'
        "smile \xF0\x9F\x98\x80.txt",                 // outside the BMP
        "lat\xE9n.txt", "lat\xE8n.txt",               // not UTF-8
        "join\xE2\x80\x8Dme.txt", "joinme.txt",       // the joiner is ignored in the order
    });
    BuildImage(CHFSBuilder::kHFSPlus, false, "plus.img");

    int status = -1;
    std::vector<VolumeFile> read = hfstest::HFSPlusFiles(Path("plus.img"), 0, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read.size(), files.size());
    EXPECT_EQ(hfstest::RepeatedNames(read), 0u);
    EXPECT_EQ(Contents(read), Contents(files));

    std::string names;
    for (const VolumeFile& file : read) names += file.name + "\n";
    // U+00DC as U+0055 U+0308; "a:b" as Mac readers store it.
    EXPECT_NE(names.find("U\xCC\x88" "ber.txt\n"), std::string::npos) << names;
    EXPECT_EQ(names.find("\xC3\x9C"), std::string::npos) << names;
    // sleuthkit shows a stored '/' as ':', as Mac readers do; the catalog
    // itself holds '/'.
    EXPECT_NE(names.find("a:b.txt\n"), std::string::npos) << names;
    const std::string image = ReadFile("plus.img");
    EXPECT_NE(image.find(UTF16BE("a/b.txt")), std::string::npos);
    EXPECT_EQ(image.find(UTF16BE("a:b.txt")), std::string::npos);
    // The byte that was no UTF-8 is U+FFFD, never a lone surrogate.
    EXPECT_NE(names.find("lat\xEF\xBF\xBDn.txt\n"), std::string::npos) << names;
    EXPECT_EQ(names.find("\xED\xB3"), std::string::npos) << names;
    EXPECT_NE(names.find("smile \xF0\x9F\x98\x80.txt\n"), std::string::npos) << names;

    Run("timeout 20 7z x -o'" + Path("x") + "' '" + Path("plus.img") + "'");
    EXPECT_EQ(Contents(hfstest::ExtractedFiles(Path("x"))), Contents(files));
}

// HFS Plus names hold 255 UTF-16 units: a name that decomposes past that is
// cut, and two names the cut makes equal still reach the volume as two.
// (7-Zip is not asked: the decomposed names are too long for Linux.)
TEST_F(HFSNamesTest, HFSPlusNamesCutToTheirUnitsStayApart) {
    std::string decomposesToThree;
    for (int i = 0; i < 126; ++i) decomposesToThree += "\xC7\x95"; // U+01D5: U, U+0308, U+0304
    std::vector<VolumeFile> files = WriteFiles({decomposesToThree + "a", decomposesToThree + "b"});
    BuildImage(CHFSBuilder::kHFSPlus, false, "long.img");
    std::vector<VolumeFile> read = hfstest::HFSPlusFiles(Path("long.img"), 0);
    EXPECT_EQ(read.size(), files.size());
    EXPECT_EQ(hfstest::RepeatedNames(read), 0u);
    EXPECT_EQ(Contents(read), Contents(files));
}

// HFS has Mac Roman names of 31 bytes: names with no Mac Roman form get '_'
// for what they lack and a number where they then clash, case twins too;
// hfsutils finds every file by the name it lists and copies its own bytes.
TEST_F(HFSNamesTest, HFSGivesEveryFileAMacRomanNameOfItsOwn) {
    std::vector<VolumeFile> files = WriteFiles({
        "READ ME.TXT", "read me.txt",
        "\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE4\xB8\xAD\xE6\x96\x87.txt", // no Mac Roman form
        "\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x81.txt",
        "a:b.txt", "lat\xE9n.txt",
        // 32 units that compose to the 31 Mac Roman bytes HFS holds
        "cafe\xCC\x81" + std::string(23, 'x') + ".txt",
    });
    files.push_back({"big.bin", std::string(900000, 'b')}); // hfsutils takes no volume under 800K
    WriteFile("src/big.bin", files.back().content);
    BuildImage(CHFSBuilder::kHFS, true, "hfs.img");

    std::vector<VolumeFile> read = hfstest::HFSRootFiles(Path("hfs.img"), Path());
    EXPECT_EQ(read.size(), files.size());
    EXPECT_EQ(hfstest::RepeatedNames(read), 0u);
    EXPECT_EQ(Contents(read), Contents(files));
    std::string names;
    for (const VolumeFile& file : read) names += file.name + "\n";
    EXPECT_NE(names.find("__.txt\n"), std::string::npos) << names;
    EXPECT_NE(names.find("a/b.txt\n"), std::string::npos) << names;
    EXPECT_NE(names.find("caf\x8E" + std::string(23, 'x') + ".txt\n"), std::string::npos) << names;
    EXPECT_EQ(names.find("CANNOT"), std::string::npos) << names;
}

// A file whose data ends exactly where the sectorizer's buffer ends while its
// last allocation block still needs padding, alone in its folder behind a
// partition map: the volume is written whole and the file reads back.
TEST_F(HFSNamesTest, FileEndingAtTheBufferEndIsPadded) {
    for (size_t size : {size_t(120832), size_t(251904)}) {
        SCOPED_TRACE(size);
        RunCommand("rm -rf '" + Path("src") + "'");
        std::vector<VolumeFile> files = WriteFiles({"data.bin"});
        files[0].content = std::string(size, 'd');
        WriteFile("src/data.bin", files[0].content);
        BuildImage(CHFSBuilder::kHFSPlus, true, "padded.img");
        EXPECT_EQ(Contents(hfstest::HFSPlusFiles(Path("padded.img"), 36)), Contents(files));
    }
}

} // namespace
