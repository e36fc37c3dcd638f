// Catalog IDs of the tree for an HFS volume, the tree listed for the
// catalog, files read into memory and another tree's top level adopted.
#include "../../support/FailureCode.h"
#include "../../support/ScratchFolderTest.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/hfs/CLeafNodeList.h"
#include "src/builders/iso/tISOCatalogID.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Checks how a builder's tree is numbered and listed for an HFS catalog, how its files are loaded
// into memory, and how it takes over another tree's top level. Trees are made of memory files
// alone or of a scratch folder with a memory file added. Throughout, index 0 stands for a
// directory itself and its items count from 1. The volume number passed to the numbering and
// listing calls selects the items concerned, with 0 for those that come from no volume; List
// copies such a listing from its 1-based array into a vector.
std::vector<tISOCatalogID> List(CISODir& dir, short volume) {
    CArray list(sizeof(tISOCatalogID), 8);
    dir.GetCatalogIDList(list, volume);
    std::vector<tISOCatalogID> out(size_t(list.GetNumItems()));
    for (long i = 1; i <= list.GetNumItems(); ++i) list.GetArrayItem(&out[size_t(i - 1)], i);
    return out;
}

// A tree made by program only: a root and memory files.
void MakeMemoryTree(CISOBuilder& builder, std::initializer_list<const char*> files) {
    UInt32 dir = 0;
    long index = 0;
    // Resolving the path creates the root, which has to be there before files can be added to
    // directory 0.
    ASSERT_EQ(builder.ResolvePathWithCreate(0, TCFString("Vol"), &dir, &index), noErr);
    for (const char* name : files) ASSERT_EQ(builder.AddMemoryFile(0, TCFString(name), NewHandle(3), 1, nullptr), noErr);
}

TEST(TreeCatalogIDs, EverythingGetsNewNumbersForVolumeZeroAndTheRootIsTwo) {
    CISOBuilder builder;
    MakeMemoryTree(builder, {"a", "b"});
    CISORootDir& root = *builder.GetRoot();
    // The counter moves on for the root as well, although the root ends up as 2: 16 is passed
    // over, "a" gets 17, "b" gets 18, and 19 is left for the next item.
    UInt32 next = 16;
    root.StreamLineCatalogIDs(0, next);
    EXPECT_EQ(root.GetCatalogID(0), 2u);
    EXPECT_EQ(root.GetCatalogID(1), 17u);
    EXPECT_EQ(root.GetCatalogID(2), 18u);
    EXPECT_EQ(next, 19u);
    UInt32 highest = 0;
    root.FindHighestCatalogID(0, highest);
    EXPECT_EQ(highest, 18u);
    std::vector<tISOCatalogID> list = List(root, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].index, 0);
    EXPECT_EQ(list[0].catalogID, 2u);
    EXPECT_EQ(list[2].catalogID, 18u);
}

// Mixes items that have IDs on a real volume with one memory file that has none. After sorting,
// a.txt is item 1, the memory file 2 and Sub 3, and the tests use these indexes directly. fVolume
// is the volume of the folder and selects the items that came from it.
class TreeFromFolderTest : public ScratchFolderTest {
protected:
    TreeFromFolderTest() : ScratchFolderTest("tree-ids") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("Disc/Sub").c_str(), 0755), 0);
        WriteFile("Disc/a.txt", "abc");
        WriteFile("Disc/Sub/c.txt", "c");
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("made"), NewHandle(2), 1, nullptr), noErr);
        ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr); // a.txt, made, Sub
        fVolume = TFSSpec(Path("Disc").c_str()).GetVolume();
    }

    CISOBuilder fBuilder;
    short fVolume = 0;
};

TEST_F(TreeFromFolderTest, ItemsOfTheVolumeKeepTheirIDsAndTheRestAreNumberedAboveThem) {
    CISORootDir& root = *fBuilder.GetRoot();
    CISODir& sub = *root.GetSubDir(3);
    const UInt32 aID = TFSSpec(Path("Disc/a.txt").c_str()).GetNodeID();
    const UInt32 cID = TFSSpec(Path("Disc/Sub/c.txt").c_str()).GetNodeID();
    const UInt32 subID = TFSSpec(Path("Disc/Sub").c_str()).GetNodeID();
    ASSERT_EQ(root.GetCatalogID(1), aID);

    std::vector<tISOCatalogID> fromVolume = List(root, fVolume);
    ASSERT_EQ(fromVolume.size(), 4u) << "the root, a.txt, Sub, c.txt; not the memory file";
    EXPECT_EQ(fromVolume[1].catalogID, aID);
    // A folder is listed as index 0 of itself, not as item 3 of its parent, so the entry carries
    // the ID of Sub's own directory.
    EXPECT_EQ(fromVolume[2].dirID, sub.GetID());
    EXPECT_EQ(fromVolume[2].index, 0);
    EXPECT_EQ(fromVolume[3].catalogID, cID);

    UInt32 highest = 0;
    root.FindHighestCatalogID(fVolume, highest);
    // Numbering has to start above the highest ID in use, or a new number could equal one that is
    // kept. If the highest were 500, the memory file would get 501 and next would end at 502; here
    // the root uses up no number, since it comes from the volume.
    UInt32 next = highest + 1;
    root.StreamLineCatalogIDs(fVolume, next);
    EXPECT_EQ(root.GetCatalogID(0), 2u);
    EXPECT_EQ(root.GetCatalogID(1), aID);
    EXPECT_EQ(root.GetCatalogID(2), highest + 1) << "the memory file";
    EXPECT_EQ(sub.GetCatalogID(0), subID);
    EXPECT_EQ(root.GetNodePtr(3)->catalogID, subID) << "a directory entry takes its directory's ID";
    EXPECT_EQ(sub.GetCatalogID(1), cID);
    EXPECT_EQ(next, highest + 2);

    // Setting the ID through the parent's entry has to reach the folder itself, because its own
    // items are filed under that ID.
    root.SetCatalogID(3, 99);
    EXPECT_EQ(sub.GetCatalogID(0), 99u);
    EXPECT_EQ(sub.GetParentCatalogID(0), 2u);
    // The root has no parent directory in the tree; HFS reserves 1 as its parent ID.
    EXPECT_EQ(root.GetParentCatalogID(0), 1u);
}

TEST_F(TreeFromFolderTest, TheCatalogListHasThreadsForFoldersAndFiles) {
    CLeafNodeList list(nullptr);
    fBuilder.GetRoot()->CreateLeafNodeListAll(&list, nullptr);
    // Root: thread, own record, a.txt + thread, made + thread, Sub; Sub:
    // thread, c.txt + thread.
    ASSERT_EQ(list.GetNumItems(), 10);
    EXPECT_TRUE(list.GetItem(1).IsThread());
    EXPECT_FALSE(list.GetItem(2).IsThread());
    EXPECT_EQ(list.GetItem(2).Index(), 0);
    EXPECT_TRUE(list.GetItem(4).IsThread());
    EXPECT_EQ(list.GetItem(4).Index(), 1);
    // Items 1 to 7 belong to the root, the seventh being the record of Sub; item 8 is Sub's thread
    // and the first that refers to Sub's own directory.
    EXPECT_EQ(list.GetItem(8).dir, static_cast<CDir*>(fBuilder.GetRoot()->GetSubDir(3)));
    EXPECT_TRUE(fBuilder.GetRoot()->GetNodePtr(1)->flagsB & kISONodeFileThread);
}

TEST_F(TreeFromFolderTest, AFileReadIntoMemoryBecomesAMemoryFile) {
    tISONode* a = fBuilder.GetRoot()->GetNodePtr(1);
    // A length is planted here so that the 0 expected after loading proves it was reset.
    a->resourceLength = 40;
    Handle data = fBuilder.LoadFileIntoMemory(0, 1);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(GetHandleSize(data), 3);
    EXPECT_EQ(std::memcmp(*data, "abc", 3), 0);
    // The node is fetched again so that the checks do not depend on the old pointer outliving the
    // load.
    a = fBuilder.GetRoot()->GetNodePtr(1);
    EXPECT_TRUE(a->flagsC & kISONodeMemoryFile);
    EXPECT_TRUE(a->flagsC & kISONodeOwnedHandle);
    EXPECT_EQ(a->resourceLength, 0);
    EXPECT_EQ(fBuilder.LoadFileIntoMemory(0, TCFString("a.txt")), data) << "the same handle again";

    // Index 0 is the directory itself, which has no contents to load.
    EXPECT_EQ(fBuilder.LoadFileIntoMemory(0, 0), nullptr);
    EXPECT_EQ(fBuilder.LoadFileIntoMemory(0, 3), nullptr) << "a folder";
    CISODir& sub = *fBuilder.GetRoot()->GetSubDir(3);
    ASSERT_EQ(unlink(Path("Disc/Sub/c.txt").c_str()), 0);
    // A copy, not a pointer, so that the flags after the failed load can be held against those
    // before it.
    tISONode before = *sub.GetNodePtr(1);
    EXPECT_EQ(sub.LoadIntoMemory(1), nullptr) << "a file that is gone";
    EXPECT_EQ(sub.GetNodePtr(1)->flagsC, before.flagsC);
}

TEST_F(TreeFromFolderTest, AdoptingAnotherTopLevelSkipsDSStoreAndNumbersDuplicates) {
    ASSERT_EQ(mkdir(Path("Other").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("Other/Sub").c_str(), 0755), 0);
    WriteFile("Other/Sub/inner", "i");
    CISOBuilder other;
    TCFString name("Other");
    ASSERT_EQ(other.AddHFSNode(0, TFSSpec(Path("Other").c_str()), &name, 1, nullptr, nullptr), noErr);
    // The entry is a directory here, so the skipping has to cover folders of this name too.
    ASSERT_EQ(other.AddDirectory(0, TCFString(".DS_Store"), nullptr, nullptr), noErr);
    {
        // This builder borrows a folder from the other one, so it has to be destroyed first; the
        // end of the block does that, and the parent is checked afterwards.
        CISOBuilder mine;
        TCFString disc("Disc");
        ASSERT_EQ(mine.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &disc, 1, nullptr, nullptr), noErr);
        EXPECT_EQ(CodeOf([&] { mine.AdoptContents(&other, false); }), dupFNErr) << "Sub is here already";
        // Counted after the refused call. Of the other tree's two entries just Sub may arrive,
        // which makes one more.
        long before = mine.GetNumSubnodes(0);
        mine.AdoptContents(&other, true);
        EXPECT_EQ(mine.GetNumSubnodes(0), before + 1);
        long index = mine.GetRoot()->FindMacName(TCFString("Sub 1"));
        ASSERT_GT(index, 0);
        CISODir* adopted = mine.GetRoot()->GetSubDir(index);
        // The same directory object hangs in both trees: it is "Sub 1" here and still "Sub" in its
        // own tree.
        EXPECT_EQ(adopted, other.GetRoot()->GetSubDir(other.GetRoot()->FindMacName(TCFString("Sub"))));
        EXPECT_EQ(mine.GetRoot()->FindMacName(TCFString(".DS_Store")), 0);
    }
    // The borrowed folder went back to its own tree.
    CISODir* sub = other.GetRoot()->GetSubDir(other.GetRoot()->FindMacName(TCFString("Sub")));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetParent(), other.GetRoot());

    CISOBuilder withMemory;
    MakeMemoryTree(withMemory, {"m"});
    CISOBuilder target;
    // The target has a root of its own, so the error comes from the memory file in the source and
    // not from a missing root.
    MakeMemoryTree(target, {});
    EXPECT_EQ(CodeOf([&] { target.AdoptContents(&withMemory, true); }), paramErr);
    CISOBuilder empty;
    EXPECT_EQ(CodeOf([&] { empty.AdoptContents(&other, true); }), paramErr) << "no tree of its own";
}

} // namespace
