// Images built from folders, read by the public ISO tools: each must accept
// the image, and the files they extract must equal the sources, names
// included (Joliet long and non-ASCII names).
#include "IsoImageWriter.h"
#include "IsoTestSupport.h"

#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/foundation/CBigFile.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTool = std::string(KAVOR_BINARY_DIR) + "/tests/builders/iso/kavor_isomaker";

class IsoToolsTest : public ScratchFolderTest {
protected:
    IsoToolsTest() : ScratchFolderTest("isotools") {}

    // A small tree with what the names must survive.
    void MakeSource() {
        RunCommand("mkdir -p '" + Path("src/sub/deeper") + "' '" + Path("src/Ünïcödé folder") + "'");
        WriteFile("src/a.txt", "hello\n");
        WriteFile("src/empty", "");
        WriteFile("src/A rather long file name, well past the old eight.three form.txt", "long\n");
        WriteFile("src/Ünïcödé folder/日本語のファイル.txt", "日本語\n");
        WriteFile("src/sub/deeper/exact2048", std::string(2048, 'x'));
        std::string bytes(10000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 131 + 7);
        WriteFile("src/sub/random.bin", bytes);
    }

    void CheckWithPublicTools(const std::string& options, const std::string& name);
};

} // namespace

// Builds an image with the tool's options and has every reader check it.
void IsoToolsTest::CheckWithPublicTools(const std::string& options, const std::string& name) {
    MakeSource();
    std::string image = Path(name + ".iso");
    Run(kTool + " " + options + " '" + Path("src") + "' '" + image + "' TESTVOL");
    // isovfy reads system-use fields as Rock Ridge entries, which the XA
    // attributes are not.
    if (options != "-xa") {
        EXPECT_NE(Run("isovfy '" + image + "'").find("No errors found"), std::string::npos);
    }
    std::string info = Run("isoinfo -d -i '" + image + "'");
    EXPECT_NE(info.find("Volume id: TESTVOL"), std::string::npos) << info;
    EXPECT_NE(info.find("Joliet with UCS level 1 found"), std::string::npos) << info;
    EXPECT_NE(Run("isoinfo -l -i '" + image + "'").find("RANDOM.BIN"), std::string::npos);
    EXPECT_NE(Run("isoinfo -J -l -i '" + image + "'")
                  .find("A rather long file name, well past the old eight.three form.txt"),
              std::string::npos);
    EXPECT_NE(Run("isoinfo -p -i '" + image + "'").find("DEEPER"), std::string::npos);
    EXPECT_NE(Run("xorriso -indev '" + image + "' -pvd_info").find("TESTVOL"), std::string::npos);
    EXPECT_NE(Run("7z t '" + image + "'").find("Everything is Ok"), std::string::npos);
    EXPECT_NE(Run("bsdtar tf '" + image + "'").find("Ünïcödé folder/日本語のファイル.txt"),
              std::string::npos);

    std::string byXorriso = Path(name + "-xorriso"), by7z = Path(name + "-7z");
    Run("xorriso -osirrox on -indev '" + image + "' -extract / '" + byXorriso + "'");
    Run("diff -r '" + Path("src") + "' '" + byXorriso + "'");
    Run("7z x -o'" + by7z + "' '" + image + "'");
    Run("diff -r '" + Path("src") + "' '" + by7z + "'");
}

TEST_F(IsoToolsTest, PublicToolsReadAPlainImage) {
    CheckWithPublicTools("", "plain");
}
TEST_F(IsoToolsTest, PublicToolsReadAnXAImage) {
    CheckWithPublicTools("-xa", "xa");
}
TEST_F(IsoToolsTest, PublicToolsReadAnImageWithoutAppleFields) {
    CheckWithPublicTools("-noapple", "noapple");
}

// Naming 2 writes the Mac names themselves into the ISO hierarchy, which
// isoinfo lists as they are.
TEST_F(IsoToolsTest, MacNamesInTheISOHierarchy) {
    MakeSource();
    std::string image = Path("mac.iso");
    Run(kTool + " -naming 2 '" + Path("src") + "' '" + image + "' TESTVOL");
    std::string info = Run("isoinfo -d -i '" + image + "'");
    EXPECT_EQ(info.find("Joliet with UCS"), std::string::npos) << info;
    std::string listing = Run("isoinfo -l -i '" + image + "'");
    EXPECT_NE(listing.find("A rather long file name, well past the old eight.three form.txt"),
              std::string::npos)
        << listing;
    EXPECT_NE(listing.find("random.bin"), std::string::npos) << listing;
    EXPECT_NE(Run("7z t '" + image + "'").find("Everything is Ok"), std::string::npos);
}

// A file past 4 GiB is recorded as extents of at most 0xFFFFF800 bytes, all
// but the last flagged 0x80, lying one after the other. A track reference
// gives such a length without writing its data; xorriso joins the extents
// back into one file of the whole length.
TEST_F(IsoToolsTest, FilesPast2GiBTakeSeveralExtents) {
    CISOBuilder builder;
    builder.SetNaming(3);
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("BIG"), nullptr, &root), 0);
    const long sectors = 2097153; // 4 GiB + 2048 bytes as 2048-byte data
    ASSERT_EQ(builder.AddTrackReference(0, TCFString("TRACK.DAT"), 5000, sectors, 0), 0);
    builder.UpdateNames(0, 1);
    std::string image = isotest::BuildToMemory(builder);
    for (long pvdSector : {16, 17}) {
        const unsigned char* pvd = isotest::Sector(image, pvdSector);
        std::vector<isotest::Record> records =
            isotest::ReadDirectory(image, isotest::Both32(pvd + 158), isotest::Both32(pvd + 166));
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[2].identifier, records[3].identifier);
        EXPECT_EQ(records[2].flags, 0x80u);
        EXPECT_EQ(records[3].flags, 0u);
        EXPECT_EQ(records[2].length, 0xFFFFF800u);
        EXPECT_EQ(records[3].length, 4096u);
        EXPECT_EQ(records[2].location, 5000u);
        EXPECT_EQ(records[3].location, 5000u + 0xFFFFF800u / 2048);
    }
    std::string path = Path("big.iso");
    WriteFile("big.iso", image);
    std::string listing = Run("xorriso -indev '" + path + "' -lsl /");
    EXPECT_NE(listing.find("4294969344"), std::string::npos) << listing;
}

// With Apple extensions a file's resource fork is written just before its
// data fork and recorded first, as an associated file (flag 0x04) of the
// same name; without them only the data fork is there.
TEST_F(IsoToolsTest, ResourceForksAreAssociatedFiles) {
    RunCommand("mkdir -p '" + Path("forks") + "'");
    WriteFile("forks/file", "data fork");
    {
        CBigFile file(TFSSpec(Path("forks/file").c_str()), false);
        file.OpenResFork(fsRdWrPerm);
        char resource[] = "resource fork bytes";
        file.Write(resource, long(sizeof resource - 1), Int64(0));
    }
    for (unsigned char apple : {1, 0}) {
        SCOPED_TRACE(int(apple));
        CISOBuilder builder;
        builder.SetNaming(0);
        builder.SetDiscType(0);
        builder.SetUseAppleExtensions(apple);
        ASSERT_EQ(isotest::AddFolder(builder, Path("forks"), "FORKS"), 0);
        std::string image = isotest::BuildToMemory(builder);
        const unsigned char* pvd = isotest::Sector(image, 16);
        std::vector<isotest::Record> records =
            isotest::ReadDirectory(image, isotest::Both32(pvd + 158), isotest::Both32(pvd + 166));
        ASSERT_EQ(records.size(), apple ? 4u : 3u);
        const isotest::Record& data = records.back();
        EXPECT_EQ(data.identifier, "FILE");
        EXPECT_EQ(data.flags, 0u);
        EXPECT_EQ(image.substr(size_t(data.location) * 2048, data.length), "data fork");
        if (apple) {
            const isotest::Record& resource = records[2];
            EXPECT_EQ(resource.identifier, "FILE");
            EXPECT_EQ(resource.flags, 0x04u);
            EXPECT_EQ(resource.location + 1, data.location);
            EXPECT_EQ(image.substr(size_t(resource.location) * 2048, resource.length), "resource fork bytes");
            EXPECT_EQ(resource.systemUse.substr(0, 2), "AA");
        }
    }
}

// Directories and path tables of several sectors: records never cross a
// sector's end, the tables run on across sectors, and the tools see every
// folder and file in both hierarchies.
TEST_F(IsoToolsTest, DirectoriesAndPathTablesOfSeveralSectors) {
    CISOBuilder builder;
    builder.SetNaming(3);
    builder.SetDiscType(0); // isovfy takes XA fields for broken Rock Ridge ones
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("MANY"), nullptr, &root), 0);
    for (int i = 0; i < 300; ++i) {
        std::string name = "Folder number " + std::to_string(i) + " with a name long enough to count";
        UInt32 folder = 0;
        ASSERT_EQ(builder.AddDirectory(0, TCFString(name.c_str()), nullptr, &folder), 0);
        if (i % 100 == 0) {
            Handle h = NewHandle(1);
            **h = 'z';
            ASSERT_EQ(builder.AddMemoryFile(folder, TCFString("inside.txt"), h, 1, nullptr), 0);
        }
    }
    builder.UpdateNames(0, 1);
    std::string image = isotest::BuildToMemory(builder);
    for (long descriptor : {16, 17}) {
        const unsigned char* vd = isotest::Sector(image, descriptor);
        EXPECT_GT(isotest::Both32(vd + 132), 2048u);
        std::uint32_t start = isotest::Both32(vd + 158), length = isotest::Both32(vd + 166);
        EXPECT_GT(length, 2048u);
        EXPECT_EQ(length % 2048, 0u);
        for (std::uint32_t offset = 0; offset < length;) {
            const unsigned char* r = isotest::Sector(image, start) + offset;
            if (r[0] == 0) {
                offset = (offset / 2048 + 1) * 2048;
                continue;
            }
            ASSERT_LE(offset % 2048 + r[0], 2048u) << offset;
            offset += r[0];
        }
        EXPECT_EQ(isotest::ReadDirectory(image, start, length).size(), 302u);
    }
    WriteFile("many.iso", image);
    std::string listing = Run("7z l '" + Path("many.iso") + "'");
    EXPECT_NE(listing.find("3 files, 300 folders"), std::string::npos) << listing;
    std::string tables = Run("isoinfo -p -i '" + Path("many.iso") + "'");
    EXPECT_NE(tables.find(" 301:"), std::string::npos) << tables;
    std::string check = Run("isovfy '" + Path("many.iso") + "'");
    EXPECT_NE(check.find("No errors found"), std::string::npos) << check;
}
