// Checking a tree against the disk, and the choice of forks for the
// hard-disk cache.
#include "MemorySaver.h"

#include "../../support/ScratchFolderTest.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CCacheCounter.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class TreeChecksTest : public ScratchFolderTest {
protected:
    TreeChecksTest() : ScratchFolderTest("tree-checks") {}

    void SetUp() override {
        ScratchFolderTest::SetUp();
        ASSERT_EQ(mkdir(Path("Disc").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(Path("Disc/Sub").c_str(), 0755), 0);
        WriteFile("Disc/gone.txt", "x");
        WriteFile("Disc/Sub/grows.txt", "12");
        TCFString name("Disc");
        ASSERT_EQ(fBuilder.AddHFSNode(0, TFSSpec(Path("Disc").c_str()), &name, 1, nullptr, nullptr), noErr);
        ASSERT_EQ(fBuilder.AddMemoryFile(0, TCFString("memory"), NewHandle(4), 1, nullptr), noErr);
        ASSERT_EQ(fBuilder.SortByMacNames(0, 1), noErr); // gone.txt, memory, Sub
    }

    std::vector<tISOMissingItem> Missing(CISOBuilder& builder) {
        CArray missing(sizeof(tISOMissingItem), 4);
        tISOMissingItem stale = {1, 2, 3};
        missing.Add(&stale);
        EXPECT_EQ(builder.Verify(missing, nullptr, 0, 1), noErr);
        std::vector<tISOMissingItem> items(size_t(missing.GetNumItems()));
        for (long i = 1; i <= missing.GetNumItems(); ++i) missing.GetArrayItem(&items[size_t(i - 1)], i);
        return items;
    }

    CISOBuilder fBuilder;
};

TEST_F(TreeChecksTest, GoneFilesAreListedAndChangedOnesTakeTheirNewSize) {
    ASSERT_EQ(unlink(Path("Disc/gone.txt").c_str()), 0);
    WriteFile("Disc/Sub/grows.txt", "grown to twenty bytes");
    std::vector<tISOMissingItem> missing = Missing(fBuilder);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].dirID, fBuilder.GetRoot()->GetID());
    EXPECT_EQ(missing[0].index, 1);
    EXPECT_EQ(missing[0].result, fnfErr);
    CISODir* sub = fBuilder.GetRoot()->GetSubDir(3);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetNodePtr(1)->dataLength.Value(), 21);
    EXPECT_EQ(fBuilder.Verify(0, 2), noErr) << "a memory file is left alone";
    EXPECT_EQ(fBuilder.Verify(0, 9), paramErr);
}

TEST_F(TreeChecksTest, AMemoryFileReadBackFromADocumentIsReportedMissing) {
    MemorySaver saver;
    fBuilder.Save(saver);
    CISOBuilder reopened;
    MemorySaver reader(saver.fStream);
    reopened.Open(reader);
    std::vector<tISOMissingItem> missing = Missing(reopened);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].index, 2);
    EXPECT_EQ(missing[0].result, fnfErr);
}

// The cache decision of the builder: a fork up to the limit always, else as
// the counter allows; each fork is then remembered.
bool Consider(CCacheCounter& counter, long size, long limit = 4096) {
    bool taken = size <= limit || counter.CacheNextItem(Int64(size));
    counter.AddItem(Int64(size), taken ? 1 : 0);
    return taken;
}

TEST(CacheCounter, SmallForksAlwaysLargeNeverMiddleOnesWhileTheWindowAllows) {
    CCacheCounter counter;
    EXPECT_FALSE(Consider(counter, 20000));
    EXPECT_TRUE(Consider(counter, 4000));

    // Middle-sized forks until the cache holds more than 81,920 of the last ten.
    CCacheCounter middle;
    std::vector<bool> taken;
    for (int i = 0; i < 12; ++i) taken.push_back(Consider(middle, 10000));
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, true, true, true, true, true, false, false, true}));

    // Ten large forks fill the window past 163,840 bytes.
    CCacheCounter full;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(Consider(full, 20000));
    EXPECT_FALSE(Consider(full, 10000));
    EXPECT_TRUE(Consider(full, 4000));
}

} // namespace
