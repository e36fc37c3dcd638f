// Hybrid discs built from a folder: one image that ISO 9660 and Joliet
// readers (isoinfo, xorriso) and Mac volume readers (hfsutils for HFS,
// sleuthkit and 7-Zip for HFS Plus) both read, each finding the same bytes,
// with the partition map in the ISO system area (mmls, parted).
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "builders/iso/IsoImageWriter.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Pattern(size_t size, int seed) {
    std::string text(size, 0);
    for (size_t i = 0; i < size; ++i)
        text[i] = char('a' + (i * 7 + i / 13 + size_t(seed)) % 26);
    return text;
}

struct Expected {
    std::string path, content;
};

// A path as HFS Plus stores it and its readers give it back: decomposed.
// The one accented letter of these paths is U+00E9.
std::string HFSPlusPath(std::string path) {
    for (size_t at; (at = path.find("\xC3\xA9")) != std::string::npos;)
        path.replace(at, 2, "e\xCC\x81");
    return path;
}

class HFSHybridTest : public ScratchFolderTest {
protected:
    HFSHybridTest() : ScratchFolderTest("kavor-hybrid") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        RunCommand("mkdir -p '" + Path("src/Docs/Deep") + "' '" + Path("src/Empty") + "'");
        fFiles = {
            {"ReadMe.txt", "hello, world\n"},
            {"Docs/Caf\xC3\xA9 notes.txt", Pattern(100000, 1)},
            {"Docs/Deep/zero", ""},
            {"Icon", "data fork"},
            {"big.bin", Pattern(900000, 2)}, // hfsutils takes no volume under 800K
            {std::string(31, 'L'), "thirty-one"},
        };
        for (const Expected& file : fFiles)
            WriteFile("src/" + file.path, file.content);
        WriteMacForks(Path("src/Icon"), "resource bytes", 'APPL', 'KAVR');
    }

    // Builds the hybrid image of the src folder; its bytes.
    std::string BuildImage(unsigned char type, const std::string& image) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        EXPECT_EQ(isotest::AddFolder(builder, Path("src"), "Kavor Hybrid"), noErr);
        isotest::WriteImage(builder, Path(image));
        std::string bytes = ReadFile(image);
        EXPECT_EQ(bytes.size(), size_t(builder.GetNumSectors()) * 2048);
        return bytes;
    }

    // The ISO 9660 and Joliet half: the volume's size and names, and every
    // file extracted byte for byte.
    void CheckISOHalf(const std::string& image, const std::string& bytes) {
        const std::string quoted = "'" + Path(image) + "'";
        std::string info = Run("isoinfo -d -i " + quoted);
        EXPECT_NE(info.find("Joliet with UCS level 1 found"), std::string::npos) << info;
        EXPECT_NE(info.find("Volume size is: " + std::to_string(bytes.size() / 2048)), std::string::npos) << info;
        std::string listing = Run("isoinfo -j iso8859-1 -J -l -i " + quoted);
        EXPECT_NE(listing.find("Caf\xE9 notes.txt"), std::string::npos) << listing;
        const std::string out = Path(image + "-iso");
        Run("xorriso -osirrox on -indev " + quoted + " -extract / '" + out + "'");
        for (const Expected& file : fFiles)
            EXPECT_EQ(ReadFile(image + "-iso/" + file.path), file.content) << file.path;
        EXPECT_TRUE(Exists(image + "-iso/Empty"));
    }

    // The first 512-byte block of the Apple_HFS partition that mmls finds.
    long HFSPartitionStart(const std::string& image) {
        std::string mmls = Run("mmls -t mac '" + Path(image) + "'");
        std::istringstream lines(mmls);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Apple_HFS") == std::string::npos) continue;
            std::istringstream fields(line);
            std::string slot, tableSlot, start;
            fields >> slot >> tableSlot >> start;
            return std::stol(start);
        }
        ADD_FAILURE() << mmls;
        return 0;
    }

    std::vector<Expected> fFiles;
};

// The image holds the map where ISO readers leave the system area, then the
// ISO descriptors at sector 16, and the ISO volume spans the whole image.
void CheckSharedLayout(const std::string& bytes) {
    ASSERT_GT(bytes.size(), 17u * 2048);
    EXPECT_EQ(bytes.substr(0, 2), "ER");
    EXPECT_EQ(bytes.substr(512, 2), "PM");
    EXPECT_EQ(bytes.substr(16 * 2048, 6), "\x01" "CD001");
    const UInt8* pvd = reinterpret_cast<const UInt8*>(bytes.data()) + 16 * 2048;
    EXPECT_EQ(ReadLE32(pvd + 80), bytes.size() / 2048);
}

TEST_F(HFSHybridTest, HFSPlusHybridReadByISOAndHFSPlusReaders) {
    fFiles.push_back({"A name well past thirty-one characters, \xE6\x97\xA5\xE6\x9C\xAC.txt", "long"});
    WriteFile("src/" + fFiles.back().path, fFiles.back().content);
    const std::string bytes = BuildImage(CHFSBuilder::kHFSPlusHybrid, "plus.img");
    CheckSharedLayout(bytes);
    CheckISOHalf("plus.img", bytes);

    const std::string image = "'" + Path("plus.img") + "'";
    const long start = HFSPartitionStart("plus.img");
    EXPECT_EQ(start % 4, 0);
    std::string parted = Run("parted -s " + image + " unit s print");
    EXPECT_NE(parted.find("Kavor"), std::string::npos) << parted;
    EXPECT_NE(parted.find("HFS+/Joliet Builder"), std::string::npos) << parted;
    EXPECT_EQ(bytes.substr(size_t(start) * 512 + 1024, 2), "H+");

    // sleuthkit: every file by its catalog ID.
    const std::string offset = " -o " + std::to_string(start) + " ";
    std::string fls = Run("timeout 20 fls -r -p" + offset + image);
    for (const Expected& file : fFiles) {
        size_t at = fls.find(":\t" + HFSPlusPath(file.path) + "\n");
        ASSERT_NE(at, std::string::npos) << file.path << "\n" << fls;
        size_t from = fls.rfind(' ', at) + 1;
        EXPECT_EQ(Run("timeout 20 icat" + offset + image + " " + fls.substr(from, at - from)), file.content)
            << file.path;
    }

    // 7-Zip on the partition alone, with the resource fork as "name:rsrc".
    WriteFile("plus.hfs", bytes.substr(size_t(start) * 512));
    Run("timeout 20 7z x -o'" + Path("x") + "' '" + Path("plus.hfs") + "'");
    for (const Expected& file : fFiles)
        EXPECT_EQ(ReadFile("x/Kavor Hybrid/" + HFSPlusPath(file.path)), file.content) << file.path;
    EXPECT_EQ(ReadFile("x/Kavor Hybrid/Icon:rsrc"), "resource bytes");

    // Both halves share one copy of the data.
    size_t data = 0;
    for (const Expected& file : fFiles)
        data += file.content.size();
    EXPECT_LT(bytes.size(), data + 400 * 1024);
}

TEST_F(HFSHybridTest, HFSHybridReadByISOReadersAndHfsutils) {
    const std::string bytes = BuildImage(CHFSBuilder::kHFSHybrid, "hfs.img");
    CheckSharedLayout(bytes);
    CheckISOHalf("hfs.img", bytes);

    // The volume begins one block into its partition, which starts where the
    // ISO directories end.
    const long start = HFSPartitionStart("hfs.img");
    EXPECT_EQ(start % 4, 1);
    EXPECT_EQ(bytes.substr(size_t(start) * 512 + 1024, 2), "BD");
    std::string parted = Run("parted -s '" + Path("hfs.img") + "' unit s print");
    EXPECT_NE(parted.find("HFS/Joliet Builder"), std::string::npos) << parted;

    const std::string env = "HOME='" + Path() + "' ";
    Run(env + "timeout 20 hmount '" + Path("hfs.img") + "'");
    std::string listing = Run(env + "timeout 20 hls -R");
    EXPECT_NE(listing.find("Deep"), std::string::npos) << listing;
    for (const Expected& file : fFiles) {
        std::string macPath = ":" + file.path;
        for (char& c : macPath)
            if (c == '/') c = ':';
        // The one non-ASCII name, in Mac Roman.
        size_t e = macPath.find("\xC3\xA9");
        if (e != std::string::npos) macPath.replace(e, 2, "\x8E");
        Run(env + "timeout 20 hcopy -r '" + macPath + "' '" + Path("out") + "'");
        EXPECT_EQ(ReadFile("out"), file.content) << file.path;
    }
    Run(env + "timeout 20 hcopy -m :Icon '" + Path("icon.bin") + "'");
    std::string macBinary = ReadFile("icon.bin");
    ASSERT_GE(macBinary.size(), 128u + 128 + 128);
    EXPECT_EQ(macBinary.substr(65, 8), "APPLKAVR");
    EXPECT_EQ(macBinary.substr(256, 14), "resource bytes");
    Run(env + "timeout 20 humount");
}

// Types 1 to 4 read back as set; other values change nothing. A new builder
// makes an HFS Plus hybrid.
TEST(HFSHybridTypes, FileSystemTypes) {
    CHFSBuilder builder;
    EXPECT_EQ(builder.GetFileSystemType(), CHFSBuilder::kHFSPlusHybrid);
    for (short type : {1, 2, 3, 4}) {
        builder.SetFileSystemType(type);
        EXPECT_EQ(builder.GetFileSystemType(), type);
        builder.SetFileSystemType(0);
        builder.SetFileSystemType(5);
        EXPECT_EQ(builder.GetFileSystemType(), type);
    }
}

// Switching between hybrid and plain drops the system sectors of the old
// layout; setting the same kind again keeps them.
TEST(HFSHybridTypes, ChangingHybridClearsSystemSectors) {
    CHFSBuilder builder;
    auto systemSectors = [&] {
        Handle sectors = nullptr;
        unsigned char raw = 0;
        builder.GetSystemSectors(&sectors, &raw);
        return sectors;
    };
    ASSERT_EQ(builder.SetSystemSectors(NewHandleClear(2048), 0), noErr);
    builder.SetIsHybrid(true);
    EXPECT_NE(systemSectors(), nullptr);
    builder.SetIsHybrid(false);
    EXPECT_EQ(systemSectors(), nullptr);
    ASSERT_EQ(builder.SetSystemSectors(NewHandleClear(2048), 0), noErr);
    builder.SetFileSystemType(CHFSBuilder::kHFSPlusHybrid);
    EXPECT_EQ(systemSectors(), nullptr);
}

} // namespace
