// Finder windows given to the folders of a disc.
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The tests build a small folder in memory, have FixFolderViews lay it out, and read the result
// back from the raw big-endian Finder fields of its nodes.
class FolderViewsTest : public ::testing::Test {
protected:
    // The root goes straight into the builder's private state, so no folder on disk is needed.
    FolderViewsTest() { fBuilder.GetPrivate()->fRoot = new CISORootDir(0, 0, TCFString("Disc"), nullptr); }

    // The extra item is added last: after 4 files the test addresses it as node 5. Node 0 is the
    // folder's own entry, so items count from 1.
    CISODir* Folder(int files, const char* extra = nullptr) {
        UInt32 id = 0;
        EXPECT_EQ(fBuilder.AddDirectory(0, TCFString("Folder"), nullptr, &id), noErr);
        for (int i = 0; i < files; ++i) {
            std::string name = "file " + std::to_string(i);
            EXPECT_EQ(fBuilder.AddMemoryFile(id, TCFString(name.c_str()), NewHandle(1), 1, nullptr), noErr);
        }
        if (extra) {
            EXPECT_EQ(fBuilder.AddMemoryFile(id, TCFString(extra), NewHandle(1), 1, nullptr), noErr);
        }
        return fBuilder.FindDir(id, false);
    }

    // The pair is vertical first, then horizontal, as in a QuickDraw Point. Both are signed.
    static std::pair<int, int> Location(const tISONode& node) {
        return {SInt16(ReadBE16(node.finderInfo + 10)), SInt16(ReadBE16(node.finderInfo + 12))};
    }

    CISOBuilder fBuilder;
};

TEST_F(FolderViewsTest, AFewItemsGetAnIconGridAndTheWindowSitsOneLevelDown) {
    CISODir* folder = Folder(4, "Icon\r");
    fBuilder.SetIsInvisible(folder->GetID(), 5, 1);
    folder->FixFolderViews(0); // items made by program force a fresh window
    std::vector<std::pair<int, int>> icons;
    for (long i = 1; i <= 4; ++i) icons.push_back(Location(*folder->GetNodePtr(i)));
    // Three icons fill a row, 160 apart from 30; the fourth starts the next row, 69 lower, at 8 +
    // 69 = 77.
    EXPECT_EQ(icons, (std::vector<std::pair<int, int>>{{8, 30}, {8, 190}, {8, 350}, {77, 30}}));
    EXPECT_EQ(GetISONodeFinderFlags(*folder->GetNodePtr(1)) & 0x0100, 0x0100);
    EXPECT_EQ(Location(*folder->GetNodePtr(5)), std::make_pair(0, 0)) << "invisible items keep their place";

    const tISONode& own = *folder->GetNodePtr(0);
    EXPECT_EQ(ReadBE16(own.finderInfo + 14), 256);
    const int rect[4] = {SInt16(ReadBE16(own.finderInfo)), SInt16(ReadBE16(own.finderInfo + 2)),
                         SInt16(ReadBE16(own.finderInfo + 4)), SInt16(ReadBE16(own.finderInfo + 6))};
    // Top, left, bottom, right: a window 412 wide and 212 high.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{64, 11, 276, 423}));
    EXPECT_EQ(SInt16(ReadBE16(own.extFinderInfo)), -4);
    EXPECT_EQ(SInt16(ReadBE16(own.extFinderInfo + 2)), -21);
    // The put-away folder ID must name the parent, here the root.
    EXPECT_EQ(ReadBE32(own.extFinderInfo + 12), fBuilder.GetRoot()->fCatalogID);
    EXPECT_EQ(GetISONodeFinderFlags(own) & 0x0500, 0x0500) << "set up, with a custom icon";
}

TEST_F(FolderViewsTest, TenItemsOrMoreGetAList) {
    CISODir* folder = Folder(10);
    UInt32 sub = 0;
    ASSERT_EQ(fBuilder.AddDirectory(folder->GetID(), TCFString("Sub"), nullptr, &sub), noErr);
    tISONode* subNode = folder->GetNodePtr(11);
    // Stray bits are set beforehand: the subfolder must lose 0x0010, while the listed folder must
    // keep its 0x0040 beside the list view's 512.
    WriteBE16(subNode->finderInfo + 14, 0x0010 | 256);
    WriteBE16(folder->GetNodePtr(0)->finderInfo + 14, 0x0040);
    folder->FixFolderViews(1);
    EXPECT_EQ(ReadBE16(folder->GetNodePtr(0)->finderInfo + 14), 512 | 0x0040);
    EXPECT_EQ(ReadBE16(folder->GetNodePtr(11)->finderInfo + 14), 256);
    // A list needs no icon positions, so the files stay at zero.
    EXPECT_EQ(Location(*folder->GetNodePtr(1)), std::make_pair(0, 0));
}

} // namespace
