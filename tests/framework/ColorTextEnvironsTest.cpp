// The colour text environment of tables: what it sets in the port before a
// cell draws, what it captures from one, and how pattern resources are found.
#include "src/framework/text/CColorTextEnvirons.h"

#include "carbon/drawing/Patterns.h"
#include "base/MacErrors.h"
#include "tests/platform/carbon/CurrentWorld.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

namespace {

// The match is exact in the three components, with no tolerance, so a colour that comes back from
// the port slightly rounded counts as different.
bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

class ColorTextEnvirons : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(fCurrent.Status(), noErr); }

    TempResourceFile fResources;
    // Declaration order matters: fWorld is initialised from fCurrent and so has to stay below it.
    CurrentWorld fCurrent{Rect{0, 0, 8, 8}};
    GWorldPtr fWorld = fCurrent.World();
};

TEST_F(ColorTextEnvirons, StartsFromThePortsTextInBlackOnWhite) {
    // Font and size go into the port before IColorTextEnvirons runs, because the text info
    // expected below is what it finds there at that moment.
    TextFont(3);
    TextSize(14);
    CColorTextEnvirons environs(false);
    environs.IColorTextEnvirons();
    TextInfoRec info;
    environs.GetTextInfo(&info);
    EXPECT_EQ(info.fontNumber, 3);
    EXPECT_EQ(info.theSize, 14);
    // Both flags start as true so that the false expected below can only have been written by
    // GetColorInfo.
    bool foreUsed = true, backUsed = true;
    RGBColor fore, back;
    environs.GetColorInfo(&foreUsed, &backUsed, &fore, &back);
    EXPECT_FALSE(foreUsed);
    EXPECT_FALSE(backUsed);
    short mode, width, height;
    environs.GetPenInfo(&mode, &width, &height);
    EXPECT_EQ(mode, patCopy);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);

    // Both port colours are made red first; otherwise black on white after Restore could simply be
    // what the port had all along.
    constexpr RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    RGBBackColor(&red);
    environs.Restore();
    RGBColor now;
    GetForeColor(&now);
    EXPECT_TRUE(Same(now, RGBColor{0, 0, 0})) << "an unused fore colour is black";
    GetBackColor(&now);
    EXPECT_TRUE(Same(now, RGBColor{0xFFFF, 0xFFFF, 0xFFFF})) << "an unused back colour is white";
}

TEST_F(ColorTextEnvirons, CaptureMarksOnlyColoursThatAreNotTheStandardOnes) {
    constexpr RGBColor blue = {0, 0, 0xFFFF}, white = {0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&blue);
    RGBBackColor(&white);
    PenSize(3, 2);
    CColorTextEnvirons environs(false);
    environs.IColorTextEnvirons();
    // A pattern is set only to give Capture something to drop; without it the zero id checked at
    // the end would prove nothing.
    environs.SetForePatRes(128, 1);
    environs.Capture();
    bool foreUsed, backUsed;
    RGBColor fore{}, back{};
    environs.GetColorInfo(&foreUsed, &backUsed, &fore, &back);
    EXPECT_TRUE(foreUsed);
    EXPECT_TRUE(Same(fore, blue));
    EXPECT_FALSE(backUsed);
    EXPECT_FALSE(environs.GetChangeBack());
    short mode, width, height;
    environs.GetPenInfo(&mode, &width, &height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    short ids[4];
    environs.GetPatInfo(&ids[0], &ids[1], &ids[2], &ids[3]);
    EXPECT_EQ(ids[0], 0) << "capturing drops the patterns";

    // A null pointer marks that colour as unused, while a colour that is given counts as used, so
    // here the fore flag goes off and the back one comes on.
    environs.SetColorInfo(nullptr, &blue);
    environs.GetColorInfo(&foreUsed, &backUsed, &fore, &back);
    EXPECT_FALSE(foreUsed);
    EXPECT_TRUE(environs.GetChangeBack());
}

TEST_F(ColorTextEnvirons, PatternsComeFromListsOrSingleResourcesAndMissingOnesChangeNothing) {
    // A pattern list begins with a two-byte count, here 1, followed by eight bytes for each
    // pattern. Index 1 is thus the only one that exists, and its first row is 0xAA.
    fResources.AddBytes('PAT#', 200, {0, 1, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
    fResources.AddBytes('PAT ', 201, {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F});
    // An index of -1 names a single pattern resource and a positive index an entry in a list. The
    // used flags tell whether GetPatInfo gives back an id other than zero.
    struct Case {
        short foreID, foreIndex, backID, backIndex;
        UInt8 penRow0, backRow0;
        bool foreUsed, backUsed;
    } cases[] = {
        {200, 1, 201, -1, 0xAA, 0xF0, true, true},
        {201, -1, 200, 1, 0xF0, 0xAA, true, true},
        {200, 0, 0, 1, 0xFF, 0x00, false, false},   // a zero half means not used
        {200, 2, 999, -1, 0xFF, 0x00, true, true},  // gone: the pen's own, a white background
    };
    for (const Case& c : cases) {
        CColorTextEnvirons environs(false);
        environs.IColorTextEnvirons();
        environs.SetForePatRes(c.foreID, c.foreIndex);
        environs.SetBackPatRes(c.backID, c.backIndex);
        short got[4];
        environs.GetPatInfo(&got[0], &got[1], &got[2], &got[3]);
        EXPECT_EQ(got[0] != 0, c.foreUsed) << c.foreID;
        EXPECT_EQ(got[2] != 0, c.backUsed) << c.backID;
        // The pen goes back to solid black, whose rows are 0xFF, which also wipes out what the
        // previous case left. A fore pattern that is unused or not found must leave that row
        // alone.
        PenNormal();
        environs.Restore();
        PenState pen;
        GetPenState(&pen);
        Pattern back;
        GetPortBackPat(fWorld, &back);
        // In the last case the list 200 has one entry, so index 2 finds nothing and the row stays
        // 0xFF, while the back pattern 999 gives 0x00. Both ids still count as used, since they
        // are stored before a resource is looked up.
        EXPECT_EQ(pen.pnPat.pat[0], c.penRow0) << c.foreID << "/" << c.foreIndex;
        EXPECT_EQ(back.pat[0], c.backRow0) << c.backID << "/" << c.backIndex;
    }
}

TEST_F(ColorTextEnvirons, SavesAndGivesBackThePortsTextButSetsItsOwnPen) {
    TextFont(4);
    CColorTextEnvirons environs(true);
    environs.IColorTextEnvirons();
    TextInfoRec info{1, 9, 0, srcOr};
    environs.SetTextInfo(&info);
    // Width and height differ so that swapping them on the way to the pen would show.
    environs.SetPenInfo(patBic, 2, 5);
    environs.Restore();
    EXPECT_EQ(GetPortTextFont(fWorld), 1);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnMode, patBic);
    EXPECT_EQ(pen.pnSize.h, 2);
    EXPECT_EQ(pen.pnSize.v, 5);
    // Restore has put font 1 in the port; PutBack must bring back the 4 that was there before. The
    // pen is checked before this call, while it still has the environment's settings.
    environs.PutBack();
    EXPECT_EQ(GetPortTextFont(fWorld), 4);
}

} // namespace
