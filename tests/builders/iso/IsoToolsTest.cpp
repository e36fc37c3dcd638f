// Images built from folders, read by the public ISO tools: each must accept
// the image, and the files they extract must equal the sources, names
// included (Joliet long and non-ASCII names).
#include "IsoImageWriter.h"
#include "IsoTestSupport.h"
#include "tool/ImageToolWriting.h"

#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/foundation/files/CBigFile.h"
#include "support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <unistd.h>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

const std::string kTool = kavortest::BinaryDir() + "/tests/builders/iso/kavor_isomaker";
const std::string kHFSTool = kavortest::BinaryDir() + "/tests/builders/hybrid/kavor_hfsmaker";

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

    // The SHA-1 of every file under the folder, sorted: names on a volume
    // may be cut or changed, the contents may not.
    std::string ContentSums(const std::string& folder) const {
        return Run("cd '" + Path(folder) + "' && find . -type f -exec sha1sum {} + | cut -d' ' -f1 | sort");
    }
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

// A name of 254 or 255 bytes leaves no room for the "._" of an AppleDouble
// partner: such a file has none, and neither it nor the files listed after
// it may go missing from an ISO, an HFS Plus or a hybrid volume.
TEST_F(IsoToolsTest, FilesBesideANameTooLongForAPartner) {
    struct Build {
        const char* name;
        std::string command;
        const char* extract;
    };
    for (size_t length : {254u, 255u}) {
        SCOPED_TRACE(length);
        std::string src = "long" + std::to_string(length);
        RunCommand("mkdir -p '" + Path(src) + "'");
        WriteFile(src + "/" + std::string(length - 4, 'n') + ".txt", "the long one\n");
        for (int i = 0; i < 30; ++i)
            WriteFile(src + "/file " + std::to_string(i) + ".txt", "file " + std::to_string(i) + "\n");
        const std::string sums = ContentSums(src);
        ASSERT_EQ(std::count(sums.begin(), sums.end(), '\n'), 31);
        const std::string in = "'" + Path(src) + "' ";
        const Build builds[] = {
            {"iso", kTool + " " + in, "xorriso"},
            {"hfsplus", kHFSTool + " -type 3 " + in, "7z"},
            {"hybrid", kHFSTool + " -type 4 " + in, "xorriso"},
        };
        for (const Build& b : builds) {
            SCOPED_TRACE(b.name);
            std::string image = Path(src + "." + b.name), out = src + "-" + b.name;
            Run(b.command + "'" + image + "' LONG");
            if (std::string(b.extract) == "xorriso")
                Run("xorriso -osirrox on -indev '" + image + "' -extract / '" + Path(out) + "'");
            else
                Run("7z x -o'" + Path(out) + "' '" + image + "'");
            // The desktop database a Mac volume carries is no source file.
            RunCommand("find '" + Path(out) + "' -name 'Desktop D[BF]' -delete");
            EXPECT_EQ(ContentSums(out), sums);
        }
    }
}

namespace {

// Leaves its file data out: fewer sectors than it announced.
class ShortBuilder : public CISOBuilder {
public:
    void BuildFileData(CSectorizer*) override {}
};

} // namespace

// A failed run tells why on stderr (the text, the path, errno where the
// system failed), exits non-zero and leaves nothing under the image's name,
// not even an older image, nor a temporary file beside it.
TEST_F(IsoToolsTest, AFailedRunLeavesNoImage) {
    MakeSource();
    // A folder about 4000 bytes deep: its own items can be read, one with a
    // 200-byte name cannot.
    std::string deep = Path("deep"), relative = "deep";
    ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    while (deep.size() + 1 < 4000) {
        std::string level(std::min<size_t>(250, 4000 - deep.size() - 1), 'd');
        deep += "/" + level;
        relative += "/" + level;
        ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
    }
    WriteFile(relative + "/readable.txt", "here\n");
    int dir = open(deep.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    int fd = openat(dir, std::string(200, 'z').c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
    close(dir);
    RunCommand("mkdir -p '" + Path("out") + "'");

    struct Case {
        const char* what;
        std::string source, image, mentions, expected;
    };
    const Case cases[] = {
        {"no folder for the image", Path("src"), Path("missing/x.iso"), Path("missing/x.iso"), "errno 2"},
        {"an item of the folder cannot be read", deep, Path("out/deep.iso"), Path(relative.substr(0, 40)),
         "error -37"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("out/deep.iso", "an older image");
        std::string output = Run(kTool + " '" + c.source + "' '" + c.image + "'", 1);
        EXPECT_NE(output.find(c.expected), std::string::npos) << output;
        EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
        EXPECT_FALSE(Exists("missing"));
    }
    EXPECT_EQ(Run("ls -A '" + Path("out") + "'"), "");

    // A build that emits fewer sectors than it announced.
    ShortBuilder builder;
    builder.SetNaming(3);
    ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "SHORT"), 0);
    try {
        imagetool::WriteImage(builder, Path("out/short.iso"), 2048);
        ADD_FAILURE() << "a short build was taken for a whole one";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), CBuilder::kSectorCountErr);
        EXPECT_NE(std::string(e.what()).find("announced"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Run("ls -A '" + Path("out") + "'"), "");

    // A run terminated while it writes: its 8 GiB file takes a while to copy.
    RunCommand("mkdir -p '" + Path("huge") + "' && truncate -s 8G '" + Path("huge/zeros.bin") + "'");
    EXPECT_EQ(Run(kTool + " '" + Path("huge") + "' '" + Path("out/huge.iso") + "' & tool=$!; until [ -n \"$(ls -A '" +
                  Path("out") + "')\" ]; do sleep 0.01; done; kill -TERM $tool; wait $tool; echo $?"),
              "143\n");
    EXPECT_EQ(Run("ls -A '" + Path("out") + "'"), "");
}
