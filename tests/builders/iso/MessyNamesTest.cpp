// Folders as other machines leave them: decomposed names, both forms of one
// name, names that differ only in case, characters other systems reserve,
// names that are not UTF-8, and many names that clash once shortened. Every
// file must reach the volume under a name of its own and come out whole
// through the public readers (7z and xorriso), compared by content.
#include "IsoTestSupport.h"

#include "src/builders/iso/CISOBuilder.h"
#include "support/ScratchFolderTest.h"
#include "IsoImageWriter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

const std::string kTool = kavortest::BinaryDir() + "/tests/builders/iso/kavor_isomaker";

const std::string kDecomposed = "cafe\xCC\x81.txt"; // e + U+0301
const std::string kComposed = "caf\xC3\xA9.txt";    // U+00E9

class MessyNamesTest : public ScratchFolderTest {
protected:
    MessyNamesTest() : ScratchFolderTest("messynames") {}

    // A file of raw name bytes in the folder "src", with content no other
    // file has.
    void Put(const std::string& name) {
        RunCommand("mkdir -p '" + Path("src") + "'");
        std::string path = Path("src") + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        std::string content = "file " + std::to_string(++fFiles) + " named " + name + "\n";
        ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
    }

    void PutOrdinaryFiles(int count) {
        for (int i = 0; i < count; ++i)
            Put("ordinary " + std::to_string(i) + ".txt");
    }

    // The sorted SHA-1 sums of every file under folder.
    std::string Sums(const std::string& folder) {
        return Run("find '" + folder + "' -type f -print0 | xargs -0 -r sha1sum | sed -e 's/^\\\\//' | "
                   "cut -c1-40 | sort");
    }

    // Builds the image of "src" and extracts it with both readers.
    void ExpectEveryFileExtractsWhole() {
        std::string image = Path("messy.iso");
        Run(kTool + " '" + Path("src") + "' '" + image + "' MESSY </dev/null");
        std::string expected = Sums(Path("src"));
        ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), fFiles);
        Run("7z x -y -o'" + Path("by7z") + "' '" + image + "' </dev/null");
        EXPECT_EQ(Sums(Path("by7z")), expected) << "7z";
        Run("xorriso -osirrox on -indev '" + image + "' -extract / '" + Path("byxorriso") + "' </dev/null");
        EXPECT_EQ(Sums(Path("byxorriso")), expected) << "xorriso";
    }

    int fFiles = 0;
};

// The records of a directory extent, without its "." and "..".
std::vector<isotest::Record> Entries(const std::string& image, std::uint32_t start, std::uint32_t length) {
    std::vector<isotest::Record> records = isotest::ReadDirectory(image, start, length);
    return std::vector<isotest::Record>(records.begin() + 2, records.end());
}

// The root's entries in the ISO (descriptor 16) or Joliet (17) hierarchy.
std::vector<isotest::Record> RootEntries(const std::string& image, long descriptor) {
    const unsigned char* vd = isotest::Sector(image, descriptor);
    return Entries(image, isotest::Both32(vd + 158), isotest::Both32(vd + 166));
}

std::set<std::string> Identifiers(const std::vector<isotest::Record>& records) {
    std::set<std::string> names;
    for (const isotest::Record& r : records)
        names.insert(r.identifier);
    return names;
}

std::string BuildFolder(const std::string& folder) {
    CISOBuilder builder;
    builder.SetNaming(3);
    builder.SetDiscType(0);
    EXPECT_EQ(isotest::AddFolder(builder, folder, "MESSY"), 0);
    return isotest::BuildToMemory(builder);
}

} // namespace

// The tree opens each file by its own name on disk; only the names on the
// volume are precomposed.
TEST_F(MessyNamesTest, DecomposedNameAmongOrdinaryFiles) {
    Put(kDecomposed);
    PutOrdinaryFiles(30);
    ExpectEveryFileExtractsWhole();
}

// Two files on Linux, one name once precomposed: the second is numbered.
TEST_F(MessyNamesTest, ComposedAndDecomposedFormsOfOneName) {
    Put(kComposed);
    Put(kDecomposed);
    PutOrdinaryFiles(30);
    ExpectEveryFileExtractsWhole();
    std::string image = BuildFolder(Path("src"));
    ASSERT_FALSE(image.empty());
    for (long descriptor : {16, 17}) {
        std::vector<isotest::Record> entries = RootEntries(image, descriptor);
        EXPECT_EQ(entries.size(), 32u) << descriptor;
        EXPECT_EQ(Identifiers(entries).size(), 32u) << descriptor;
    }
}

TEST_F(MessyNamesTest, NamesOtherSystemsReadDifferently) {
    const char* names[] = {
        "READ ME.TXT", "read me.txt", "Read Me.txt",          // case only
        "a:b", "a\\b", "a*b", "a?b", "a<b", "a>b", "a|b", "a\"b", // reserved elsewhere
        "tab\there",   "trailing dot.", "trailing space ",     // what some systems strip
        ";1",          "x;1",         "x;",                    // version-like suffixes
        "smile \xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80",      // outside the BMP
        "latin\xE9one.txt", "latin\xE8one.txt", "\xFF",        // not UTF-8
    };
    for (const char* name : names)
        Put(name);
    PutOrdinaryFiles(3);
    ExpectEveryFileExtractsWhole();
}

// A byte that is not UTF-8 is held as a lone surrogate for opening the file;
// Joliet readers refuse such a unit, so the volume shows U+FFFD.
TEST_F(MessyNamesTest, NonUTF8NamesGetTheReplacementCharacterInJoliet) {
    Put("latin\xE9one.txt");
    Put("latin\xE8one.txt");
    std::string image = BuildFolder(Path("src"));
    ASSERT_FALSE(image.empty());
    std::vector<isotest::Record> entries = RootEntries(image, 17);
    ASSERT_EQ(entries.size(), 2u);
    for (const isotest::Record& r : entries) {
        bool replaced = false;
        for (size_t i = 0; i + 1 < r.identifier.size(); i += 2) {
            unsigned unit = isotest::BE16(reinterpret_cast<const unsigned char*>(r.identifier.data()) + i);
            EXPECT_FALSE(unit >= 0xD800 && unit <= 0xDFFF) << std::hex << unit;
            replaced = replaced || unit == 0xFFFD;
        }
        EXPECT_TRUE(replaced);
    }
    EXPECT_NE(entries[0].identifier, entries[1].identifier);
    ExpectEveryFileExtractsWhole();
}

// Names that share their first words clash in both hierarchies (8 + 3
// characters, and 64 units for Joliet); numbering them stays near n log n.
TEST_F(MessyNamesTest, TwentyThousandClashingNames) {
    const int count = 20000;
    RunCommand("mkdir -p '" + Path("many") + "'");
    std::string stem = "a rather long file name whose first sixty-four units are all the same, number ";
    for (int i = 0; i < count; ++i) {
        std::string path = Path("many") + "/" + stem + std::to_string(100000 + i) + ".txt";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << path;
        close(fd);
    }
    std::string image = BuildFolder(Path("many"));
    ASSERT_FALSE(image.empty());
    for (long descriptor : {16, 17}) {
        std::vector<isotest::Record> entries = RootEntries(image, descriptor);
        EXPECT_EQ(entries.size(), size_t(count)) << descriptor;
        EXPECT_EQ(Identifiers(entries).size(), size_t(count)) << descriptor;
    }
}
