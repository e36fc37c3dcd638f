// A folder tree read through the File Manager from a scratch folder: items,
// forks and Finder information from AppleDouble partners, paths, counts,
// fork loading, and the catalog made from the tree.
#include "base/Endian.h"
#include "files/Files.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/builders/hfs/CLeafNodeListHFSStd.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/builders/hfs/HFSTreeReading.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

std::string Text(const TCFString& text) {
    char buffer[512];
    return text.UTF8(sizeof buffer - 1, buffer);
}

class HFSDirTest : public ScratchFolderTest {
protected:
    HFSDirTest() : ScratchFolderTest("kavor-hfsdir") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(InitHFSPlusNameTransformer());
        RunCommand("mkdir -p '" + Path("tree/Docs/Deep") + "' '" + Path("tree/Empty") + "'");
        WriteFile("tree/ReadMe.txt", "hello, world\n");
        WriteFile("tree/Docs/Caf\xC3\xA9 notes", std::string(5000, 'n'));
        WriteFile("tree/Docs/Deep/zero", "");
        WriteFile("tree/Icon", "data fork");
        SetForks("tree/Icon", "resource bytes", 'APPL', 'KAVR');
    }

    void SetForks(const std::string& name, const std::string& resource, OSType type, OSType creator) {
        WriteMacForks(Path(name), resource, type, creator);
    }

    // A root for the scratch folder's volume holding the "tree" folder alone,
    // read whole.
    std::unique_ptr<CHFSRootDir> ReadTree() { return ReadFolderAsRoot(Path("tree")); }
};

// Names in the tests are UTF-8.
long IndexOf(CHFSDir* dir, const char* name) {
    return dir->FindMacName(TCFString(name, kCFStringEncodingUTF8));
}

TEST_F(HFSDirTest, ReadsItemsForksAndFinderInfo) {
    auto root = ReadTree();
    CHFSDir* tree = root->GetSubDir(1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetNumItems(), 4); // the AppleDouble partner is not an item
    EXPECT_EQ(tree->GetNumFiles(), 2);
    EXPECT_EQ(tree->GetNumSubDirectories(), 2);
    EXPECT_EQ(tree->CountDirectories(), 3);
    EXPECT_EQ(tree->GetLevel(), 2);

    long icon = IndexOf(tree, "ICON"); // case ignored
    ASSERT_GT(icon, 0);
    tDirItemInfo info{};
    ASSERT_EQ(tree->GetDirItemInfo(icon, info), noErr);
    EXPECT_EQ(info.dataLength, Int64(9));
    EXPECT_EQ(info.resourceLength, 14);
    EXPECT_EQ(ReadBE32(info.finderInfo), UInt32('APPL'));
    EXPECT_EQ(ReadBE32(info.finderInfo + 4), UInt32('KAVR'));
    EXPECT_EQ(info.catalogID, tree->GetCatalogID(icon));
    EXPECT_EQ(tree->GetParentCatalogID(icon), tree->GetFolderID());
    EXPECT_EQ(tree->GetParentCatalogID(0), 2u);
    EXPECT_FALSE(tree->IsDirectory(icon));
    EXPECT_TRUE(tree->IsDirectory(0));

    long docs = IndexOf(tree, "Docs");
    ASSERT_EQ(tree->GetDirItemInfo(docs, info), noErr);
    EXPECT_EQ(info.valence, 2u);
    EXPECT_EQ(tree->GetDirItemInfo(99, info), -50);

    CHFSDir* docsDir = tree->GetSubDir(docs);
    HFSUniStr255 uni;
    unsigned long encoding = 1;
    long cafe = IndexOf(docsDir, "Caf\xC3\xA9 notes");
    ASSERT_GT(cafe, 0);
    ASSERT_EQ(docsDir->GetMacName(uni, cafe, &encoding), noErr);
    EXPECT_EQ(encoding, 0u);
    EXPECT_EQ(uni.length, 11); // é decomposed
    EXPECT_EQ(uni.unicode[4], 0x0301);

    TCFString path;
    docsDir->GetFullPath(cafe, path);
    EXPECT_EQ(Text(path), ":tree:Docs:Caf\xC3\xA9 notes");
    root->GetFullPath(0, path);
    EXPECT_EQ(Text(path).substr(0, 1), ":");
    TCFString name;
    ASSERT_EQ(docsDir->GetMacName(name, 0), noErr);
    EXPECT_EQ(Text(name), "Docs");
    EXPECT_EQ(docsDir->GetMacName(name, 9), -50);

    tHFSTreeInfo treeInfo = {};
    tree->GetTreeInfo(treeInfo, 4096);
    EXPECT_EQ(treeInfo.folders, 3);
    EXPECT_EQ(treeInfo.files, 4);
    // ReadMe 1, Icon 1 + 1, notes 2, zero 0 (empty forks take no blocks)
    EXPECT_EQ(treeInfo.allocationBlocks, 5);
}

TEST_F(HFSDirTest, LoadsForksIntoMemory) {
    auto root = ReadTree();
    CHFSDir* tree = root->GetSubDir(1);
    long icon = IndexOf(tree, "Icon");
    tree->LoadResourceForkIntoMemory(icon);
    tree->LoadDataForkIntoMemory(icon);
    tHFSNode* node = tree->GetNodePtr(icon);
    ASSERT_NE(node->resourceHandle, nullptr);
    ASSERT_NE(node->dataHandle, nullptr);
    EXPECT_EQ(std::string(*node->resourceHandle, 14), "resource bytes");
    EXPECT_EQ(std::string(*node->dataHandle, 9), "data fork");
    Handle first = node->dataHandle;
    tree->LoadDataForkIntoMemory(icon);
    EXPECT_EQ(node->dataHandle, first); // loaded once
    long deep = IndexOf(tree, "Docs");
    tree->LoadDataForkIntoMemory(deep); // a folder has no forks
    EXPECT_EQ(tree->GetNodePtr(deep)->dataHandle, nullptr);

    // A file that went away: the failure passes on and nothing is kept.
    long readMe = IndexOf(tree, "ReadMe.txt");
    RunCommand("rm '" + Path("tree/ReadMe.txt") + "'");
    EXPECT_ANY_THROW(tree->LoadDataForkIntoMemory(readMe));
    EXPECT_EQ(tree->GetNodePtr(readMe)->dataHandle, nullptr);
    EXPECT_NE(tree->VerifyNode(tree->GetNodePtr(readMe)), noErr);
}

TEST_F(HFSDirTest, EditsTheTree) {
    auto root = ReadTree();
    CHFSDir* tree = root->GetSubDir(1);
    long docs = IndexOf(tree, "Docs");
    tHFSNode docsNode;
    ASSERT_EQ(tree->GetNode(docs, docsNode), noErr);
    EXPECT_EQ(tree->AdoptNode(docsNode), -48); // the name is there already
    EXPECT_EQ(tree->RemoveNode(0), noErr);     // the tree folder leaves the root
    EXPECT_EQ(root->GetNumItems(), 0);
    EXPECT_EQ(root->Remove(), noErr);
    EXPECT_EQ(root->RemoveNode(1), -50);
}

TEST_F(HFSDirTest, CatalogFromTheTree) {
    auto root = ReadTree();
    CCatalogFileHFSStd catalog;
    CLeafNodeListHFSStd list(&catalog);
    root->CreateLeafNodeListAll(&list, nullptr);
    // Root: thread and folder record; tree: thread and 4 items; Docs: thread
    // and 2; Deep: thread and 1; Empty: thread; and a file thread for each
    // of the 4 files, which the scratch volume knows by their IDs.
    EXPECT_EQ(list.GetNumItems(), 2 + 1 + 1 + 4 + 1 + 2 + 1 + 1 + 1 + 4);
    CHFSDir* tree = root->GetSubDir(1);
    tDirItemInfo info;
    ASSERT_EQ(tree->GetDirItemInfo(IndexOf(tree, "ReadMe.txt"), info), noErr);
    EXPECT_EQ(info.fileThread, 1);
    list.Sort();
    catalog.CreateFromLeafNodeList(&list, false);
    CHFSDir* docs = root->GetSubDir(1)->GetSubDir(IndexOf(root->GetSubDir(1), "Docs"));
    long cafe = IndexOf(docs, "Caf\xC3\xA9 notes");
    long start = 0;
    Int64 length;
    ASSERT_EQ(catalog.GetDataForkInfo(docs->GetFolderID(), docs->GetNodePtr(cafe)->name, &start, &length),
              noErr);
    EXPECT_EQ(length, Int64(5000));
}

} // namespace
