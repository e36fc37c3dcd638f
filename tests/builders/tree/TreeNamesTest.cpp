// ISO names of a directory's entries, final names, paths, sorting and the
// names that will not survive a naming.
#include "TreeTestSupport.h"

#include "base/MacMemory.h"
#include "src/foundation/collections/CArray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
std::string Text(const TCFString& s) {
    char buffer[1024];
    return s.UTF8(sizeof buffer - 1, buffer);
}

// Goes by the length byte, so the string needs no closing zero.
std::string PString(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

class TreeNamesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Volume"), nullptr, &fRoot), noErr); }

    // Entries are appended in the order given, and the index numbers in the tests count on that.
    void AddFiles(UInt32 dir, std::initializer_list<const char*> names) {
        for (const char* name : names)
            ASSERT_EQ(fBuilder.AddMemoryFile(dir, TCFString(name), NewHandle(1), 1, nullptr), noErr) << name;
    }

    // "BASE.EXT" of each entry, in table order.
    std::vector<std::string> ISONames(UInt32 dir) {
        std::vector<std::string> out;
        CISODir* d = dir ? CISODir::ID2Dir(dir) : fBuilder.GetRoot();
        for (long i = 1; i <= d->GetNumItems(); ++i) {
            const tISONode* node = d->GetNodePtr(i);
            std::string name = PString(node->isoName);
            // Only an entry without the no-extension flag gets a dot. A file with an empty
            // extension therefore shows as "README.", a folder that cannot have one as "MYFOLDER".
            if (!(node->flagsB & kISONodeNoExtension)) name += "." + PString(node->isoExtension);
            out.push_back(name);
        }
        return out;
    }

    std::vector<std::string> MacNames(UInt32 dir) {
        std::vector<std::string> out;
        for (long i = 1; i <= fBuilder.GetNumSubnodes(dir); ++i) {
            TCFString name;
            fBuilder.GetName(dir, i, name);
            out.push_back(Text(name));
        }
        return out;
    }

    TreeBuilder fBuilder;
    // The root's real ID. Most calls accept 0 for the root, but the references filled in by
    // GetBadNames carry this ID.
    UInt32 fRoot = 0;
};
} // namespace

TEST_F(TreeNamesTest, NamesTakenUnchangedKeepPriorityOverShortenedOnes) {
    // Names that differ only in case come from folders of case-sensitive
    // volumes; a version suffix makes the same ISO name here.
    AddFiles(0, {"a b.txt", "A_B.TXT", "Data.txt", "data.txt;1", "README", "readme;2", "archive.tar.gz"});
    fBuilder.SetNaming(0);
    ASSERT_EQ(fBuilder.CreateISONames(0, 1), noErr);
    // "a b.txt" would become A_B.TXT, but a later entry already has exactly that name, so the
    // earlier one takes the number. Without an extension the number goes there: readme;2 becomes
    // README.1, not README1. In archive.tar.gz only the last dot counts, and ARCHIVETAR is cut to
    // 8 characters.
    EXPECT_EQ(ISONames(0), (std::vector<std::string>{"A_B1.TXT", "A_B.TXT", "DATA.TXT", "DATA1.TXT", "README.",
                                                      "README.1", "ARCHIVET.GZ"}));
}

// Many names that shorten to one ISO name count up their base, cut to make
// room for the digits; a name taken unchanged keeps its number, which the
// others then skip, however far into the count it lies.
TEST_F(TreeNamesTest, ManyClashingNamesCountUpPastHandTakenOnes) {
    const int count = 1100;
    for (int i = 0; i < count; ++i) {
        // The running number lies far past the eighth character, so all 1100 names shorten to
        // ARATHERL.
        std::string name = "a rather long name " + std::to_string(i) + ".txt";
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString(name.c_str()), NewHandle(1), 1, nullptr), noErr);
    }
    // Added last on purpose: a name that needs no change is kept even when the names that clash
    // with it come first.
    AddFiles(0, {"ARATH500.TXT"});
    fBuilder.SetNaming(0);
    ASSERT_EQ(fBuilder.CreateISONames(0, 1), noErr);
    std::vector<std::string> expected;
    expected.push_back("ARATHERL.TXT");
    for (int n = 1; n < count; ++n) {
        // Number 500 is taken by hand, so from there on each name gets the next higher one, up to
        // 1100.
        std::string digits = std::to_string(n < 500 ? n : n + 1);
        // Base and digits together always fill 8 characters: ARATHER1, ARATHE10, ARATH100,
        // ARAT1001.
        expected.push_back(std::string("ARATHERL").substr(0, 8 - digits.size()) + digits + ".TXT");
    }
    expected.push_back("ARATH500.TXT");
    EXPECT_EQ(ISONames(0), expected);
}

TEST_F(TreeNamesTest, DirectoriesGetAnExtensionOnlyUnderRelaxedNames) {
    UInt32 dir = 0;
    ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("my.folder"), nullptr, &dir), noErr);
    fBuilder.SetNaming(0);
    fBuilder.CreateISONames(0, 0);
    // The dot is dropped and the rest happens to fill the 8 characters exactly. Under naming 1 the
    // name is split at the dot and the extension cut to 3.
    EXPECT_EQ(ISONames(0), (std::vector<std::string>{"MYFOLDER"}));
    fBuilder.SetNaming(1);
    fBuilder.CreateISONames(0, 0);
    EXPECT_EQ(ISONames(0), (std::vector<std::string>{"MY.FOL"}));
}

TEST_F(TreeNamesTest, FinalNamesAndPathsFollowTheNaming) {
    UInt32 docs = 0;
    ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Docs"), nullptr, &docs), noErr);
    AddFiles(docs, {"readme"});
    fBuilder.SetNaming(0);
    fBuilder.SetAppendVersionNumbers(1);
    // The ISO names must be made before they are asked for; the calls below build on the stored
    // base and extension.
    fBuilder.CreateISONames(0, 1);
    unsigned char name[256];
    ASSERT_EQ(fBuilder.GetISOName(docs, 1L, name), noErr);
    // The version number goes to files alone: index 0 is the folder itself and stays plain DOCS.
    // Docs has a single entry, so index 2 is out of range.
    EXPECT_EQ(PString(name), "README.;1");
    ASSERT_EQ(fBuilder.GetISOName(docs, 0L, name), noErr);
    EXPECT_EQ(PString(name), "DOCS");
    EXPECT_EQ(fBuilder.GetISOName(docs, 2L, name), paramErr);
    TCFString path;
    ASSERT_EQ(fBuilder.GetFullPath(docs, 1, path), noErr);
    EXPECT_EQ(Text(path), "/DOCS/README.;1");
    ASSERT_EQ(fBuilder.GetFullPath(0, 0, path), noErr);
    // The volume name is not part of a path, so the root's own path is empty.
    EXPECT_EQ(Text(path), "");

    fBuilder.SetNaming(2);
    ASSERT_EQ(fBuilder.GetFullPath(docs, 1, path), noErr);
    // Naming 2 uses colons and naming 3 slashes. Both take the original names, and no version
    // number appears although it is still switched on.
    EXPECT_EQ(Text(path), ":Docs:readme");
    fBuilder.SetNaming(3);
    ASSERT_EQ(fBuilder.GetFullPath(docs, 1, path), noErr);
    EXPECT_EQ(Text(path), "/Docs/readme");
}

TEST_F(TreeNamesTest, HandSetISONamesAreCheckedForLengthAndDuplicates) {
    AddFiles(0, {"one", "two"});
    const unsigned char name[] = "\x03ONE";
    const unsigned char ext[] = "\x03TXT";
    // One character too many each: a base may have 8 and an extension 3. Both must be refused.
    const unsigned char longName[] = "\x09NINECHARS";
    const unsigned char longExt[] = "\x04LONG";
    EXPECT_EQ(fBuilder.SetISOName(0, 1L, name, ext), noErr);
    // Entry 1 already holds ONE.TXT in this directory. None of the refused calls gives entry 2 a
    // name.
    EXPECT_EQ(fBuilder.SetISOName(0, 2L, name, ext), dupFNErr);
    EXPECT_EQ(fBuilder.SetISOName(0, 2L, longName, ext), paramErr);
    EXPECT_EQ(fBuilder.SetISOName(0, 2L, name, longExt), paramErr);
    EXPECT_EQ(fBuilder.SetISOName(0, 2L, nullptr, ext), paramErr);
    // This overload finds the entry by its Mac name, so the failure is a missing file and not a
    // bad index.
    EXPECT_EQ(fBuilder.SetISOName(0, TCFString("none"), name, ext), fnfErr);
    tISO9660Node info;
    fBuilder.GetNodeInfo(0, 1L, info);
    // The flag records that the name was set by hand.
    EXPECT_TRUE(info.flags & kISO9660ExactISOName);
}

TEST_F(TreeNamesTest, SortsOrderEachDirectory) {
    AddFiles(0, {"b", "C", "a"});
    ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr);
    // Case is ignored here, so C comes after b. Sorting by code units below puts it first, since
    // 'C' is 0x43 and 'a' is 0x61.
    EXPECT_EQ(MacNames(0), (std::vector<std::string>{"a", "b", "C"}));
    // Code units: upper case before lower case.
    ASSERT_EQ(fBuilder.SortByJolietNames(0, 1), noErr);
    EXPECT_EQ(MacNames(0), (std::vector<std::string>{"C", "a", "b"}));
    fBuilder.SetNaming(0);
    // Makes the ISO names and also puts the entries in their order: the table stood at C, a, b
    // before.
    ASSERT_EQ(fBuilder.UpdateNames(0, 1), noErr);
    EXPECT_EQ(ISONames(0), (std::vector<std::string>{"A.", "B.", "C."}));
}

TEST_F(TreeNamesTest, BadNamesDependOnTheNaming) {
    AddFiles(0, {"README.TXT", "read me.txt", "a*b"});
    CArray list(sizeof(tISOEntryRef), 10);
    fBuilder.SetNaming(2);
    EXPECT_EQ(fBuilder.GetBadNames(&list, 1), 0);
    fBuilder.SetNaming(0);
    // Under naming 0 the check compares with the ISO names, so these have to exist first. "read
    // me.txt" and "a*b" had to be changed; README.TXT did not.
    fBuilder.CreateISONames(0, 1);
    // "Volume" is the volume name; its ISO form "VOLUME" passes.
    EXPECT_EQ(fBuilder.GetBadNames(&list, 1), 2);
    ASSERT_EQ(list.GetNumItems(), 2);
    tISOEntryRef ref;
    list.GetArrayItem(&ref, 1);
    EXPECT_EQ(ref.dirID, fRoot);
    // Bad names are listed in table order, and "read me.txt" is entry 2.
    EXPECT_EQ(ref.index, 2);
    EXPECT_EQ(Text(fBuilder.GetVolumeName()), "VOLUME");

    // A list of its own, so that items 1 and 2 below belong to this pass.
    CArray joliet(sizeof(tISOEntryRef), 10);
    fBuilder.SetNaming(3);
    // Index 0 renames the volume. A Joliet volume name has room for 16 characters, and this one
    // has 17.
    fBuilder.Rename(0, 0L, TCFString("Seventeen chars!!"));
    EXPECT_EQ(fBuilder.GetBadNames(&joliet, 1), 2);
    joliet.GetArrayItem(&ref, 1);
    EXPECT_EQ(ref.index, 0); // the volume name comes first
    joliet.GetArrayItem(&ref, 2);
    // Entry 3 is "a*b", as Joliet forbids the asterisk. The space in "read me.txt" is allowed, so
    // entry 2 no longer counts as bad.
    EXPECT_EQ(ref.index, 3);
    EXPECT_EQ(Text(fBuilder.GetVolumeName()), "Seventeen chars!!");
}
