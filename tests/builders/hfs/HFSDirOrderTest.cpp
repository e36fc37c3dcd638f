// The file order of a rebuilt volume and forks written from the hard-disk
// cache, on a tree read from a scratch folder.
#include "files/Files.h"
#include "src/builders/hfs/CHFSLayout.h"
#include "src/builders/hfs/CHFSRootDir.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/CDiskCache.h"
#include "src/images/sectors/CMemSectorizer.h"
#include "tests/builders/hfs/HFSTreeReading.h"
#include "tests/builders/hfs/MacForks.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class HFSDirOrderTest : public ScratchFolderTest {
protected:
    HFSDirOrderTest() : ScratchFolderTest("kavor-hfsorder") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_TRUE(InitHFSPlusNameTransformer());
        RunCommand("mkdir -p '" + Path("tree/Sub") + "'");
        WriteFile("tree/Sub/Icon\r", std::string(50000, 'i'));
        WriteFile("tree/alias small", std::string(10239, 'a'));
        WriteFile("tree/alias large", std::string(10240, 'A'));
        WriteFile("tree/big.bin", std::string(20000, 'b'));
        SetFinderFlags("tree/alias small", 0x8000);
        SetFinderFlags("tree/alias large", 0x8000);
    }

    void SetFinderFlags(const std::string& name, UInt16 flags) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(name).c_str()), &ref, nullptr), noErr);
        FSCatalogInfo info{};
        ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
        reinterpret_cast<FileInfo*>(info.finderInfo)->finderFlags = flags;
        ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), noErr);
    }

    // A root for the scratch folder's volume holding the "tree" folder alone,
    // read whole; the tree folder itself.
    CHFSDir* ReadTree() {
        fRoot = ReadFolderAsRoot(Path("tree"));
        return fRoot->GetSubDir(1);
    }

    static long Position(CHFSDir* dir, const char* name) {
        long index = dir->FindMacName(TCFString(name));
        EXPECT_GT(index, 0) << name;
        return index > 0 ? dir->GetNodePtr(index)->position : -1;
    }

    std::unique_ptr<CHFSRootDir> fRoot;
};

// A folder is followed by its custom icon; small aliases come early, an
// alias of 10,240 bytes and plain files late, in item order.
TEST_F(HFSDirOrderTest, IconsAndSmallAliasesComeFirst) {
    CHFSDir* tree = ReadTree();
    long counter = 1;
    fRoot->Optimize(counter, nullptr);
    CHFSDir* sub = tree->GetSubDir(tree->FindMacName(TCFString("Sub")));
    ASSERT_NE(sub, nullptr);
    const long folder = Position(tree, "Sub"), icon = Position(sub, "Icon\r");
    EXPECT_EQ(icon, folder + 1);
    EXPECT_LT(Position(tree, "alias small"), 0x1FFFF);
    EXPECT_GT(Position(tree, "alias large"), 0x1FFFF);
    EXPECT_GT(Position(tree, "big.bin"), 0x1FFFF);

    CHFSLayout layout;
    fRoot->CreateLayoutAll(&layout, nullptr);
    layout.SortByPosition();
    ASSERT_EQ(layout.GetNumItems(), 4);
    std::vector<std::string> order;
    for (long i = 1; i <= layout.GetNumItems(); ++i) {
        tHFSLayoutItem item = layout.GetItem(i);
        TCFString name;
        item.folder->GetMacName(name, item.index);
        char text[64];
        order.push_back(name.UTF8(sizeof text - 1, text));
    }
    EXPECT_EQ(order[0], "Icon\r");
    EXPECT_EQ(order[1], "alias small");
    // The late ones keep their item order.
    EXPECT_EQ(Position(tree, "alias large") < Position(tree, "big.bin"),
              tree->FindMacName(TCFString("alias large")) < tree->FindMacName(TCFString("big.bin")));
}

// A cached fork is written from the cache, whatever the file holds by then.
TEST_F(HFSDirOrderTest, CachedForksAreWrittenFromTheCache) {
    CHFSDir* tree = ReadTree();
    const long index = tree->FindMacName(TCFString("big.bin"));
    std::vector<char> out(16 * 2048 * 2);
    {
        auto cache = std::make_unique<CDiskCache>(TFSSpec(Path().c_str()).GetVolume(), 8192, 40000);
        tree->CacheDataFork(index);
        EXPECT_NE(tree->GetNodePtr(index)->dataCacheRef, 0);
        WriteFile("tree/big.bin", std::string(20000, 'X'));
        std::vector<char> ring(16 * 2352);
        CMemSectorizer sectorizer(out.data(), ring.data(), 16, 2048);
        tree->WriteFileData(index, &sectorizer);
        sectorizer.FlushBuffer();
    }
    EXPECT_EQ(std::string(out.data(), 20000), std::string(20000, 'b'));
    tree->SetCacheRef(index, 0, 0);
    EXPECT_EQ(tree->GetNodePtr(index)->dataCacheRef, 0);
}

} // namespace
