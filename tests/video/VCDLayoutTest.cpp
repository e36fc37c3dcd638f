// The sector arithmetic of the first track of a Video CD: where the segment
// area starts, how items are padded, and the scan points of the search table.
#include "src/video/vcd/CDataVCDWithMenu.h"

#include <gtest/gtest.h>

TEST(VCDLayoutTest, TheSegmentAreaStartsOnA75SectorBoundaryAfterThePSD) {
    EXPECT_EQ(CDataVCDWithMenu::SegmentAreaStart(2048), 225) << "PSD at 184, one sector: 00:05:00 absolute";
    EXPECT_EQ(CDataVCDWithMenu::SegmentAreaStart(2049), 225);
    EXPECT_EQ(CDataVCDWithMenu::SegmentAreaStart(41 * 2048), 225);
    EXPECT_EQ(CDataVCDWithMenu::SegmentAreaStart(41 * 2048 + 1), 300);
}

TEST(VCDLayoutTest, ItemsKeepTwoSectorsAfterTheirDataWithinMultiplesOf150) {
    EXPECT_EQ(CDataVCDWithMenu::PaddedItemSectors(148), 150);
    EXPECT_EQ(CDataVCDWithMenu::PaddedItemSectors(149), 300);
    EXPECT_EQ(CDataVCDWithMenu::PaddedItemSectors(150), 300);
    EXPECT_EQ(CDataVCDWithMenu::PaddedItemSectors(1), 150);
}

TEST(VCDLayoutTest, ScanPointsRepeatAcrossGapsAndTheLastRecordIsNeverWritten) {
    // Records every 0.4 s, then a gap of 1.6 s: the record after the gap
    // (at 2.4 s) stands for the half seconds of the gap that lie nearer to
    // it than to the records around them, written once the record after it
    // shows the distance growing.
    const std::vector<std::pair<SInt64, long>> records = {
        {0, 100}, {36000, 110}, {72000, 120}, {216000, 130}, {252000, 140}};
    const std::vector<long> points = CDataVCDWithMenu::ScanPoints(records, 100);
    const std::vector<long> expected = {100, 110, 120, 130, 130};
    EXPECT_EQ(points, expected);
    EXPECT_EQ(CDataVCDWithMenu::ScanPoints(records, 2).size(), 2u) << "at most the table's room";
    EXPECT_TRUE(CDataVCDWithMenu::ScanPoints({{0, 5}}, 100).empty());
}
