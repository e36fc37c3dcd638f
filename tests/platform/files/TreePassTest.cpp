// A tree pass answers from what it read once; what the File Manager changes
// during the pass must still show.
#include "FilesTestSupport.h"

#include "files/catalog/FSTreePass.h"

#include <sys/stat.h>

namespace {

using TreePassTest = ScratchFolder;

std::string Pascal(const unsigned char* name) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }

FSCatalogInfo InfoOf(const FSRef& ref) {
    FSCatalogInfo info{};
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr), noErr);
    return info;
}

void WriteFork(const FSRef& ref, bool resource, const std::string& bytes, SInt64 at = 0) {
    HFSUniStr255 fork;
    resource ? FSGetResourceForkName(&fork) : FSGetDataForkName(&fork);
    FSIORefNum refNum = 0;
    ASSERT_EQ(FSOpenFork(&ref, fork.length, fork.unicode, fsRdWrPerm, &refNum), noErr);
    EXPECT_EQ(FSWriteFork(refNum, fsFromStart, at, bytes.size(), bytes.data(), nullptr), noErr);
    EXPECT_EQ(FSCloseFork(refNum), noErr);
}

TEST_F(TreePassTest, ResourceForksAndSizesAreThoseOfTheDisk) {
    WriteFile("with", "data");
    WriteFile("without", "data");
    WriteFork(Ref("with"), true, std::string(300, 'r'));
    FSTreePass pass;
    EXPECT_EQ(InfoOf(Ref("with")).rsrcLogicalSize, 300u);
    EXPECT_EQ(InfoOf(Ref("without")).rsrcLogicalSize, 0u);

    // A fork written in the pass: the partner is new, the data longer.
    WriteFork(Ref("without"), true, std::string(7, 'r'));
    EXPECT_EQ(InfoOf(Ref("without")).rsrcLogicalSize, 7u);
    WriteFork(Ref("with"), false, "more", 4);
    EXPECT_EQ(InfoOf(Ref("with")).dataLogicalSize, 8u);
}

TEST_F(TreePassTest, NestedPassesForgetTogether) {
    WriteFile("file", "data");
    FSTreePass outer;
    EXPECT_EQ(InfoOf(Ref("file")).rsrcLogicalSize, 0u);
    {
        FSTreePass inner;
        EXPECT_EQ(FSTreePass::Current(), &inner);
        WriteFork(Ref("file"), true, "r");
    }
    EXPECT_EQ(FSTreePass::Current(), &outer);
    EXPECT_EQ(InfoOf(Ref("file")).rsrcLogicalSize, 1u);
}

// An item made under the short form's own spelling in the pass wins over the
// item the short form stands for.
TEST_F(TreePassTest, ShortFormsGiveWayToANewRealName) {
    std::string longName = "A file name longer than thirty-one bytes.txt";
    WriteFile(longName, "long");
    FSRef ref = Ref(longName);
    FSSpec spec;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
    FSTreePass pass;
    FSRef found;
    ASSERT_EQ(FSpMakeFSRef(&spec, &found), noErr);
    EXPECT_EQ(FSCompareFSRefs(&found, &ref), noErr);

    ASSERT_EQ(FSpCreate(&spec, 'ttxt', 'TEXT', 0), dupFNErr) << "the short form names the long item";
    std::vector<UniChar> literal = Units(Pascal(spec.name));
    FSRef folder = Ref(), made;
    ASSERT_EQ(FSCreateFileUnicode(&folder, literal.size(), literal.data(), kFSCatInfoNone, nullptr, &made, nullptr),
              noErr);
    ASSERT_EQ(FSpMakeFSRef(&spec, &found), noErr);
    EXPECT_EQ(FSCompareFSRefs(&found, &made), noErr);
}

// A pass that keeps names only sees a file changed behind its back at once.
TEST_F(TreePassTest, ANamesOnlyPassAsksForTheItemEveryTime) {
    WriteFile("file", "data");
    FSTreePass pass(FSTreePass::kNamesOnly);
    EXPECT_EQ(InfoOf(Ref("file")).dataLogicalSize, 4u);
    WriteFile("file", "longer data");
    EXPECT_EQ(InfoOf(Ref("file")).dataLogicalSize, 11u);
}

// Within a pass that keeps names only, one that keeps items only holds its
// look at a file for its own life, and answers names from the outer folders.
TEST_F(TreePassTest, AnItemsOnlyPassKeepsItsLookForItsLifeOnly) {
    WriteFile("file", "data");
    FSTreePass names(FSTreePass::kNamesOnly);
    const std::string folder = Path() + "/";
    {
        FSTreePass look(FSTreePass::kItemsOnly);
        EXPECT_EQ(InfoOf(Ref("file")).dataLogicalSize, 4u);
        WriteFile("file", "longer data");
        EXPECT_EQ(InfoOf(Ref("file")).dataLogicalSize, 4u) << "one look serves the calls of its moment";
        EXPECT_TRUE(FSTreePass::Lacks(folder, "absent"));
        EXPECT_FALSE(FSTreePass::Lacks(folder, "file"));
    }
    EXPECT_EQ(InfoOf(Ref("file")).dataLogicalSize, 11u);
}

} // namespace
