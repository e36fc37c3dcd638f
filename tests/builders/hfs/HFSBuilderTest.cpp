// HFS Plus and HFS volumes built from a folder, read back by the public HFS
// readers: hfsplus (hpls, hpcopy), sleuthkit (fsstat, fls, icat) and
// hfsutils (hls, hcopy).
#include "base/Endian.h"
#include "builders/iso/IsoImageWriter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "files/Files.h"
#include "resources/Resources.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/foundation/core/LException.h"
#include "tests/builders/hfs/HFSCatalogCheck.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

class HFSBuilderTest : public ScratchFolderTest {
protected:
    HFSBuilderTest() : ScratchFolderTest("kavor-hfsbuilder") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        RunCommand("mkdir -p '" + Path("src/Docs/Deep") + "' '" + Path("src/Empty") + "'");
        WriteFile("src/ReadMe.txt", "hello, world\n");
        WriteFile("src/Docs/Caf\xC3\xA9 notes.txt", Pattern(100000));
        WriteFile("src/Docs/Deep/zero", "");
        WriteFile("src/Icon", "data fork");
        WriteFile("src/" + std::string(31, 'L'), "thirty-one");
        SetForks("src/Icon", "resource bytes", 'APPL', 'KAVR');
    }

    static std::string Pattern(size_t size) {
        std::string text(size, 0);
        for (size_t i = 0; i < size; ++i)
            text[i] = char('a' + (i * 7 + i / 13) % 26);
        return text;
    }

    void SetForks(const std::string& name, const std::string& resource, OSType type, OSType creator) {
        WriteMacForks(Path(name), resource, type, creator);
    }

    // Builds the image of the src folder; its size in bytes.
    long long BuildImage(unsigned char type, bool partitionMap, const std::string& image) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        builder.SetCreatePartitionMap(partitionMap);
        EXPECT_EQ(isotest::AddFolder(builder, Path("src"), "Kavor Test"), noErr);
        isotest::WriteImage(builder, Path(image));
        EXPECT_EQ(ReadFile(image).size(), size_t(builder.GetNumSectors()) * 2048);
        return (long long)ReadFile(image).size();
    }
};

// The hfsplus package's hpmount refuses HFS Plus images on this platform
// (those of mkfs.hfsplus too), so sleuthkit and 7-Zip read the volume.
TEST_F(HFSBuilderTest, HFSPlusImageReadByThePublicTools) {
    BuildImage(CHFSBuilder::kHFSPlus, false, "plus.img");
    const std::string image = "'" + Path("plus.img") + "'";

    std::string fsstat = Run("timeout 20 fsstat " + image);
    EXPECT_NE(fsstat.find("HFS+"), std::string::npos) << fsstat;
    EXPECT_NE(fsstat.find("Kavor Test"), std::string::npos) << fsstat;
    // The five files and the empty desktop database pair.
    EXPECT_NE(fsstat.find("Number of files: 7"), std::string::npos) << fsstat;
    EXPECT_NE(fsstat.find("Number of folders: 3"), std::string::npos) << fsstat;
    EXPECT_NE(fsstat.find("Number of Free Blocks: 0"), std::string::npos) << fsstat;

    // Every file by its catalog ID, byte for byte.
    std::string fls = Run("timeout 20 fls -r -p " + image);
    struct Expected {
        std::string path, content;
    };
    // HFS Plus stores names decomposed, and its readers give them back so.
    const Expected files[] = {
        {"ReadMe.txt", "hello, world\n"},
        {"Docs/Cafe\xCC\x81 notes.txt", Pattern(100000)},
        {"Docs/Deep/zero", ""},
        {"Icon", "data fork"},
        {std::string(31, 'L'), "thirty-one"},
    };
    for (const Expected& file : files) {
        size_t at = fls.find(":\t" + file.path + "\n");
        ASSERT_NE(at, std::string::npos) << file.path << "\n" << fls;
        size_t start = fls.rfind(' ', at) + 1;
        std::string id = fls.substr(start, at - start);
        EXPECT_EQ(Run("timeout 20 icat " + image + " " + id), file.content) << file.path;
    }

    // 7-Zip extracts the files and the resource fork as "name:rsrc".
    Run("timeout 20 7z x -o'" + Path("x") + "' " + image);
    for (const Expected& file : files)
        EXPECT_EQ(ReadFile("x/Kavor Test/" + file.path), file.content) << file.path;
    EXPECT_EQ(ReadFile("x/Kavor Test/Icon:rsrc"), "resource bytes");
    EXPECT_TRUE(Exists("x/Kavor Test/Empty"));
}

// Every file of the folder has a file thread record keyed by its ID that
// leads to its folder and name, and sleuthkit finds each file by that ID.
TEST_F(HFSBuilderTest, HFSPlusFilesHaveFileThreads) {
    BuildImage(CHFSBuilder::kHFSPlus, false, "threads.img");
    hfstest::CatalogThreads catalog = hfstest::ReadCatalogThreads(ReadFile("threads.img"));
    EXPECT_EQ(hfstest::CheckFileThreads(catalog), "");
    long flagged = 0;
    for (const auto& entry : catalog.files) flagged += (entry.second.flags & 0x0002) ? 1 : 0;
    EXPECT_GE(flagged, 5) << "the five files of the folder";
    const std::string image = "'" + Path("threads.img") + "'";
    for (const auto& entry : catalog.threads) {
        std::string istat = Run("timeout 20 istat " + image + " " + std::to_string(entry.first) + " 2>&1");
        EXPECT_NE(istat.find("Catalog Record: " + std::to_string(entry.first)), std::string::npos) << istat;
    }
}

TEST_F(HFSBuilderTest, HFSPlusWithPartitionMap) {
    long long size = BuildImage(CHFSBuilder::kHFSPlus, true, "map.img");
    const std::string image = "'" + Path("map.img") + "'";
    std::string mmls = Run("timeout 20 mmls -t mac " + image);
    EXPECT_NE(mmls.find("Apple_HFS"), std::string::npos) << mmls;
    std::string parted = Run("timeout 20 parted -s " + image + " unit s print");
    EXPECT_NE(parted.find("Kavor"), std::string::npos) << parted;
    // The volume starts after the 36-block map and fills the image.
    std::string fsstat = Run("timeout 20 fsstat -o 36 " + image);
    EXPECT_NE(fsstat.find("Kavor Test"), std::string::npos) << fsstat;
    std::string fls = Run("timeout 20 fls -r -p -o 36 " + image);
    EXPECT_NE(fls.find("Docs/Deep/zero"), std::string::npos) << fls;
    EXPECT_EQ(size % 2048, 0);
    // The alternate volume header, 1024 bytes before the end.
    std::string bytes = ReadFile("map.img");
    EXPECT_EQ(bytes.substr(size_t(size) - 1024, 2), "H+");
    EXPECT_EQ(bytes.substr(36 * 512 + 1024, 512), bytes.substr(size_t(size) - 1024, 512));
}

// hfsutils mounts the HFS partition of the map, lists it and copies every file out, data
// forks byte for byte and the resource fork and type in MacBinary.
TEST_F(HFSBuilderTest, HFSImageReadByHfsutils) {
    WriteFile("src/big.bin", Pattern(900000)); // hfsutils takes no volume under 800K
    BuildImage(CHFSBuilder::kHFS, true, "hfs.img");
    const std::string env = "HOME='" + Path() + "' ";
    Run(env + "timeout 20 hmount '" + Path("hfs.img") + "'");
    std::string listing = Run(env + "timeout 20 hls -R");
    EXPECT_NE(listing.find("ReadMe.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find(std::string(31, 'L')), std::string::npos) << listing;
    EXPECT_NE(listing.find("Deep"), std::string::npos) << listing;
    Run(env + "timeout 20 hcopy -r :ReadMe.txt '" + Path("out-readme") + "'");
    EXPECT_EQ(ReadFile("out-readme"), "hello, world\n");
    Run(env + "timeout 20 hcopy -r ':Docs:Caf\x8E notes.txt' '" + Path("out-notes") + "'");
    EXPECT_EQ(ReadFile("out-notes"), Pattern(100000));
    Run(env + "timeout 20 hcopy -r :big.bin '" + Path("out-big") + "'");
    EXPECT_EQ(ReadFile("out-big"), Pattern(900000));
    Run(env + "timeout 20 hcopy -m :Icon '" + Path("icon.bin") + "'");
    std::string macBinary = ReadFile("icon.bin");
    ASSERT_GE(macBinary.size(), 128u + 128 + 128);
    EXPECT_EQ(macBinary.substr(65, 8), "APPLKAVR");
    EXPECT_EQ(macBinary.substr(128, 9), "data fork");
    EXPECT_EQ(macBinary.substr(256, 14), "resource bytes");
    Run(env + "timeout 20 humount");
}

// The code a preparation fails with; 0 when it succeeds.
SInt32 PrepareFails(CHFSBuilder& builder) {
    return CodeOf([&] { builder.PrepareToBuild(); });
}

// Keeps the texts of the alerts and messages the user was shown.
class ShownTexts : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16) override {
        for (const std::string& text : alert.texts) fTexts += text + "\n";
    }
    std::string fTexts;
};

class HFSLimitsTest : public ScratchFolderTest {
protected:
    HFSLimitsTest() : ScratchFolderTest("kavor-hfslimits") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionObserver(&fShown);
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        if (fResources > 0) CloseResFile(fResources);
        ScratchFolderTest::TearDown();
    }
    // Whether the user was told about the HFS limits since the last call.
    bool ToldAboutLimits() {
        bool told = fShown.fTexts.find("standard HFS volume") != std::string::npos;
        fShown.fTexts.clear();
        return told;
    }

    short fResources = -1;
    ShownTexts fShown;

    SInt32 Prepare(unsigned char type, const std::string& folder) {
        CHFSBuilder builder;
        builder.SetFileSystemType(type);
        // The limits count the folder's files alone.
        builder.SetIncludeDTDBFiles(false);
        EXPECT_EQ(isotest::AddFolder(builder, Path(folder), "Limits"), noErr);
        return PrepareFails(builder);
    }
};

// Names of 31 characters fit HFS, 32 do not (a quiet failure after the
// message); HFS Plus takes both.
TEST_F(HFSLimitsTest, NamesOf31And32Characters) {
    RunCommand("mkdir -p '" + Path("n31") + "' '" + Path("n32") + "'");
    std::ofstream(Path("n31/" + std::string(31, 'a'))) << "x";
    std::ofstream(Path("n32/" + std::string(32, 'a'))) << "x";
    EXPECT_EQ(Prepare(CHFSBuilder::kHFS, "n31"), 0);
    EXPECT_FALSE(ToldAboutLimits());
    EXPECT_EQ(Prepare(CHFSBuilder::kHFS, "n32"), 1);
    EXPECT_TRUE(ToldAboutLimits());
    EXPECT_EQ(Prepare(CHFSBuilder::kHFSPlus, "n32"), 0);
}

// An HFS volume holds at most 65,535 allocation blocks of 12,288 bytes: a
// sparse file sized to reach exactly that prepares, one byte more fails.
TEST_F(HFSLimitsTest, HFSAt65535And65536Blocks) {
    RunCommand("mkdir -p '" + Path("big") + "' && : > '" + Path("big/f") + "'");
    long emptyBlocks = 0;
    {
        CHFSBuilder builder;
        builder.SetFileSystemType(CHFSBuilder::kHFS);
        builder.SetIncludeDTDBFiles(false);
        ASSERT_EQ(isotest::AddFolder(builder, Path("big"), "Limits"), noErr);
        builder.GetNum512Blocks(0, &emptyBlocks, nullptr);
    }
    const long long size = (65535LL - emptyBlocks) * 12288;
    RunCommand("truncate -s " + std::to_string(size) + " '" + Path("big/f") + "'");
    EXPECT_EQ(Prepare(CHFSBuilder::kHFS, "big"), 0);
    RunCommand("truncate -s " + std::to_string(size + 1) + " '" + Path("big/f") + "'");
    EXPECT_EQ(Prepare(CHFSBuilder::kHFS, "big"), 1);
    EXPECT_TRUE(ToldAboutLimits());
    EXPECT_EQ(Prepare(CHFSBuilder::kHFSPlus, "big"), 0);
}

} // namespace
