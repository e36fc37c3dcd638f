// UDF bridge volumes: the fixed layout of the volume structures, every
// descriptor checked by an outside walk (tags, CRCs, locations), the file
// entries of the cases that matter, and the ISO side read by isoinfo.
#include "base/MacMemory.h"
#include "builders/udf/UDFTestSupport.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/udf/CUDFBuilder.h"
#include "src/foundation/core/LException.h"
#include "tests/builders/hfs/MacForks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <cstring>

namespace {

TCFString Utf8(const std::string& text) { return TCFString(text.c_str(), kCFStringEncodingUTF8); }

class UDFVolumeTest : public ScratchFolderTest {
protected:
    UDFVolumeTest() : ScratchFolderTest("kavor-udf") {}

    std::string Image(CUDFBuilder& builder, const std::string& name = "out.iso") {
        isotest::WriteImage(builder, Path(name), 2048);
        return Path(name);
    }

    // A file made in memory at the root.
    static void AddFile(CUDFBuilder& builder, const std::string& name, const std::string& content) {
        Handle data = NewHandle(long(content.size()));
        if (!content.empty()) std::memcpy(*data, content.data(), content.size());
        ASSERT_EQ(builder.AddMemoryFile(0, Utf8(name), data, 1, nullptr), noErr);
    }
};

TEST_F(UDFVolumeTest, EmptyTreeHasTheFixedLayoutAndValidDescriptors) {
    CUDFBuilder builder;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("EMPTY"), nullptr, nullptr), noErr);
    std::string image = Image(builder);
    long n = builder.GetNumSectors();
    EXPECT_EQ(n % 16, 0);
    EXPECT_EQ(std::string(ReadFile("out.iso")).size(), size_t(n) * 2048);
    std::vector<std::string> a = udftest::Walk(
        image, {"s['iso_descriptors']", "s['structures']", "s['sequences']", "s['integrity']", "s['anchors']",
                "s['partition'][1] == s['sectors'] - s['partition'][0] - 1", "s['next_unique_id'] == s['sectors']",
                "s['sequence_tags']", "s['volume_id']", "s['tree']['/']['links']", "s['counts']"});
    EXPECT_EQ(a[0], "[1, 255]");
    EXPECT_EQ(a[1], "{\"BEA01\": 18, \"NSR02\": 19, \"TEA01\": 20}");
    EXPECT_EQ(a[2], "[32, 48]");
    EXPECT_EQ(a[3], "64");
    EXPECT_EQ(a[4], "[256, " + std::to_string(n - 1) + "]");
    EXPECT_EQ(a[5], "true");
    EXPECT_EQ(a[6], "true");
    EXPECT_EQ(a[7], "[1, 4, 5, 6, 7, 8]");
    EXPECT_EQ(a[8], "\"EMPTY\"");
    EXPECT_EQ(a[9], "1");
    EXPECT_EQ(a[10], "[0, 1]");
}

// The entries of a folder read from disk: Mac attributes, permissions, link
// counts, compression of names and resource forks in attribute files.
TEST_F(UDFVolumeTest, FileEntriesCarryWhatTheTreeHolds) {
    RunCommand("mkdir -p '" + Path("src/Three/A") + "' '" + Path("src/Three/B") + "' '" + Path("src/Three/C") + "'");
    WriteFile("src/plain.txt", "plain");
    WriteFile("src/locked.txt", "locked");
    WriteFile("src/\xCE\xA9mega.txt", "omega");        // U+03A9: above 255
    WriteFile("src/caf\xC3\xA9.txt", "caf\xC3\xA9");  // U+00E9: below 256
    WriteFile("src/fork", "data");
    WriteMacForks(Path("src/fork"), "R", 'TEXT', 'KAVR');
    CUDFBuilder builder;
    ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "Entries"), noErr);
    long locked = builder.GetRoot()->FindMacName(Utf8("locked.txt"));
    ASSERT_GT(locked, 0);
    ASSERT_EQ(builder.SetIsLocked(0, locked, 1), noErr);
    std::string image = Image(builder);
    std::vector<std::string> a = udftest::Walk(
        image, {"s['tree']['/locked.txt']['perms']", "s['tree']['/plain.txt']['perms']",
                "s['tree']['/Three']['links']", "s['tree']['/Three/A']['links']",
                "s['tree']['/\\u03a9mega.txt']['compression']", "s['tree']['/caf\\u00e9.txt']['compression']",
                "s['tree']['/fork']['attribute_file']['length']", "s['tree']['/fork']['attributes']['finder_rsrc']",
                "s['tree']['/fork']['resource']", "s['tree']['/fork']['ea_icb'][0]",
                "s['tree']['/fork']['attribute_file']['type']", "s['tree']['/fork']['attribute_file']['links']",
                "s['tree']['/fork']['attributes']['names']", "s['tree']['/Three']['ea_length']",
                "s['tree']['/plain.txt']['ea_length']", "s['tree']['/plain.txt']['icb_flags']",
                "s['tree']['/plain.txt']['unique'] == s['tree']['/plain.txt']['icb_block'] + 16",
                "s['tree']['/']['unique']", "s['counts']"});
    EXPECT_EQ(a[0], std::to_string(0x14A5));
    EXPECT_EQ(a[1], std::to_string(0x7FFF));
    EXPECT_EQ(a[2], "4");
    EXPECT_EQ(a[3], "1");
    EXPECT_EQ(a[4], "16");
    EXPECT_EQ(a[5], "8");
    EXPECT_EQ(a[6], "4096");
    EXPECT_EQ(a[7], "[1, 1]");
    EXPECT_EQ(a[8], "\"52\"");
    EXPECT_EQ(a[9], "2048");
    EXPECT_EQ(a[10], "8");
    EXPECT_EQ(a[11], "0");
    EXPECT_EQ(a[12], "[\"*UDF FreeEASpace\", \"*UDF DVD CGMS Info\", \"*UDF Mac FinderInfo\"]");
    EXPECT_EQ(a[13], "252");
    EXPECT_EQ(a[14], "260");
    EXPECT_EQ(a[15], std::to_string(0x0230));
    EXPECT_EQ(a[16], "true");
    EXPECT_EQ(a[17], "0");
    // The hidden desktop files of the source volume count among the files.
    EXPECT_EQ(a[18], "[7, 5]");
}

// Files of 2 GiB and more are covered by consecutive short allocation
// descriptors of at most 0x3FFFF800 bytes.
TEST_F(UDFVolumeTest, LargeFileIsSplitOverConsecutiveExtents) {
    CUDFBuilder builder;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("BIG"), nullptr, nullptr), noErr);
    // A reference counts raw 2352-byte sectors; the file is made exactly
    // 2 GiB long.
    const long start = 100000;
    ASSERT_EQ(builder.AddTrackReference(0, TCFString("big.bin"), start, 913000, 0), noErr);
    builder.GetRoot()->GetNodePtr(1)->dataLength = Int64(0x80000000LL);
    std::string image = Image(builder);
    std::vector<std::string> a =
        udftest::Walk(image, {"s['tree']['/big.bin']['ads']", "s['partition'][0]", "s['tree']['/big.bin']['length']"});
    long b = start - std::stol(a[1]);
    EXPECT_EQ(a[0], "[[1073739776, " + std::to_string(b) + "], [1073739776, " + std::to_string(b + 0x7FFFF) +
                        "], [4096, " + std::to_string(b + 0xFFFFE) + "]]");
    EXPECT_EQ(a[2], "2147483648");

    // More descriptors than one file entry's sector holds: refused, not
    // written past the sector.
    builder.GetRoot()->GetNodePtr(1)->dataLength = Int64(300LL << 30);
    try {
        builder.PrepareToBuild();
        ADD_FAILURE() << "a 300 GiB file was laid out";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

// Joliet joins the ISO side only when it is allowed and some name needs it.
TEST_F(UDFVolumeTest, JolietOnlyWhenAllowedAndNeeded) {
    struct Case {
        std::vector<std::string> names;
        unsigned char allow;
        const char* descriptors;
    } cases[] = {
        {{"README.TXT", "DATA.BIN"}, 1, "[1, 255]"},
        {{"README.TXT", "Long mixed name.txt"}, 1, "[1, 2, 255]"},
        {{"README.TXT", "Long mixed name.txt"}, 0, "[1, 255]"},
    };
    for (const Case& c : cases) {
        CUDFBuilder builder;
        builder.SetAllowJoliet(c.allow);
        ASSERT_EQ(builder.AddDirectory(0, TCFString("VOL"), nullptr, nullptr), noErr);
        for (const std::string& name : c.names)
            AddFile(builder, name, "x");
        std::string image = Image(builder);
        EXPECT_EQ(udftest::Walk(image, {"s['iso_descriptors']"})[0], c.descriptors) << c.names[1];
        std::string info = Run("isoinfo -d -i '" + image + "'");
        EXPECT_EQ(info.find("Joliet with UCS") != std::string::npos, std::string(c.descriptors) == "[1, 2, 255]") << info;
    }
}

// Names whose identifiers are cut at 255 bytes stay apart.
TEST_F(UDFVolumeTest, CutIdentifiersStayUnique) {
    CUDFBuilder builder;
    ASSERT_EQ(builder.AddDirectory(0, TCFString("CUT"), nullptr, nullptr), noErr);
    // 200 characters above 255 take 401 bytes; the first 127 fit.
    std::string stem;
    for (int i = 0; i < 190; ++i)
        stem += "\xC4\x80"; // U+0100
    for (const char* end : {"one", "two", "six"})
        AddFile(builder, stem + end, end);
    AddFile(builder, "short", "s");
    std::string image = Image(builder);
    std::vector<std::string> a = udftest::Walk(
        image, {"len(set(s['tree']['/']['names']))", "max(e['identifier_bytes'] for e in s['tree'].values() if "
                                                     "'identifier_bytes' in e)",
                "sorted(e['length'] for e in s['tree'].values() if 'identifier_bytes' in e)"});
    EXPECT_EQ(a[0], "4");
    EXPECT_EQ(a[1], "255");
    EXPECT_EQ(a[2], "[1, 3, 3, 3]");
}

// The ISO side points at the same sectors as the UDF allocation: the data is
// stored once, and xorriso reads the same bytes back.
TEST_F(UDFVolumeTest, ISOSideSharesTheData) {
    RunCommand("mkdir -p '" + Path("src/Docs") + "'");
    std::string big(5000, 'k');
    WriteFile("src/Docs/BIG.TXT", big);
    WriteFile("src/Docs/small.txt", "small");
    CUDFBuilder builder;
    ASSERT_EQ(isotest::AddFolder(builder, Path("src"), "Shared"), noErr);
    std::string image = Image(builder);
    std::vector<std::string> a =
        udftest::Walk(image, {"s['tree']['/Docs/BIG.TXT']['ads'][0][1] + s['partition'][0]"});
    std::string listing = Run("isoinfo -l -i '" + image + "'");
    size_t at = listing.find("BIG.TXT");
    ASSERT_NE(at, std::string::npos) << listing;
    size_t open = listing.rfind('[', at);
    EXPECT_EQ(std::stol(listing.substr(open + 1)), std::stol(a[0])) << listing;
    Run("xorriso -osirrox on -indev '" + image + "' -extract / '" + Path("x") + "'");
    Run("diff -r -x 'Desktop D?' '" + Path("src") + "' '" + Path("x") + "'");
}

} // namespace
