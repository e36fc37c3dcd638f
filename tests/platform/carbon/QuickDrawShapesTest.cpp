/*
 * Draws shapes, lines and patterns into a small offscreen world and checks single pixels, along
 * with origin moves, scrolling, grey mixing and insets. Drawing acts on the current port, so SetUp
 * saves the old one, makes the new world current and clears it, and TearDown goes back to the old
 * port before the world is disposed of. Black and Row read the result; cases that move the origin
 * set it back to 0, 0 before reading pixels.
 */
#include "carbon/drawing/QuickDraw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kRed = {0xFFFF, 0, 0};

bool operator==(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A white 40 × 40 offscreen world, current for the case, pen normal.
class Shapes : public ::testing::Test {
protected:
    void SetUp() override {
        GetGWorld(&fSavedPort, &fSavedDevice);
        Rect bounds = {0, 0, 40, 40};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
        // EraseRect fills with the back colour, which therefore has to be white by now.
        EraseRect(&bounds);
    }
    void TearDown() override {
        SetGWorld(fSavedPort, fSavedDevice);
        DisposeGWorld(fWorld);
    }

    bool Black(short h, short v) const { return GetPortPixel(fWorld, h, v) == kBlack; }

    // The pixels of a row as '#' (black) and '.' (anything else).
    std::string Row(short v, short from, short to) const {
        // The column to is left out: from 9 to 31 gives 22 characters.
        std::string row;
        for (short h = from; h < to; ++h)
            row += Black(h, v) ? '#' : '.';
        return row;
    }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

TEST_F(Shapes, FramesLieInsideTheRectangleAsWideAsThePen) {
    // The frame spans columns and rows 10 to 29. A 2 × 3 pen makes its sides 2 wide and its top
    // and bottom 3 high, so 11, 12 is the last black pixel of the inner corner and 12, 13 the
    // first clear one. On the far sides the black begins at column 28 and row 27.
    struct Case {
        short penWidth, penHeight;
        short h, v;
        bool black;
    } cases[] = {
        {1, 1, 10, 10, true},  {1, 1, 29, 29, true}, {1, 1, 30, 30, false}, {1, 1, 9, 10, false},
        {1, 1, 11, 11, false}, {2, 3, 11, 12, true}, {2, 3, 12, 13, false}, {2, 3, 20, 12, true},
        {2, 3, 20, 13, false}, {2, 3, 28, 20, true}, {2, 3, 27, 20, false}, {2, 3, 20, 27, true},
    };
    for (const Case& c : cases) {
        Rect all = {0, 0, 40, 40}, r = {10, 10, 30, 30};
        EraseRect(&all);
        // Undoes the pen size of the case before.
        PenNormal();
        PenSize(c.penWidth, c.penHeight);
        FrameRect(&r);
        EXPECT_EQ(Black(c.h, c.v), c.black)
            << c.penWidth << "x" << c.penHeight << " at " << c.h << "," << c.v;
    }
}

TEST_F(Shapes, APenWiderThanHalfTheRectangleFillsIt) {
    // Only 4 rows high: a pen 2 high covers rows 10 and 11 from the top and 12 and 13 from the
    // bottom, so no inside is left.
    Rect r = {10, 10, 14, 30};
    PenSize(1, 2);
    FrameRect(&r);
    EXPECT_EQ(Row(11, 9, 31), ".####################.");
    EXPECT_EQ(Row(12, 9, 31), ".####################.");
}

TEST_F(Shapes, OvalsAndRoundedRectanglesLeaveTheirCornersOut) {
    Rect r = {10, 10, 30, 30};
    FrameOval(&r);
    EXPECT_FALSE(Black(10, 10));
    EXPECT_FALSE(Black(29, 29));
    // The oval touches the middle of each side, while its centre stays empty because it is only
    // framed.
    EXPECT_TRUE(Black(20, 10));
    EXPECT_TRUE(Black(10, 20));
    EXPECT_TRUE(Black(29, 20));
    EXPECT_FALSE(Black(20, 20));

    Rect all = {0, 0, 40, 40};
    EraseRect(&all);
    // Corner ovals 8 across bend the frame over 4 pixels, so column 14 is the first on the
    // straight top edge, and row 24 still lies on the straight right one.
    FrameRoundRect(&r, 8, 8);
    EXPECT_FALSE(Black(10, 10));
    EXPECT_TRUE(Black(20, 10));
    EXPECT_TRUE(Black(14, 10));
    EXPECT_TRUE(Black(29, 24));
    EXPECT_FALSE(Black(20, 11));

    // Without corner ovals the rounded frame is the plain one.
    EraseRect(&all);
    FrameRoundRect(&r, 0, 0);
    EXPECT_TRUE(Black(10, 10));
    EXPECT_TRUE(Black(29, 29));
}

TEST_F(Shapes, LinesIncludeBothEndsAndLeaveThePenAtTheEnd) {
    MoveTo(5, 5);
    LineTo(9, 5);
    EXPECT_EQ(Row(5, 4, 11), ".#####.");
    Point pen;
    GetPen(&pen);
    EXPECT_EQ(pen.h, 9);
    EXPECT_EQ(pen.v, 5);

    // Line is relative to the pen, so it runs from 9, 5 down to 9, 8.
    Line(0, 3);
    EXPECT_TRUE(Black(9, 8));
    EXPECT_FALSE(Black(9, 9));

    // A 2 × 2 pen along a diagonal leaves a band 2 pixels high in each column.
    PenSize(2, 2);
    MoveTo(20, 20);
    LineTo(25, 25);
    for (short h = 21; h <= 25; ++h) {
        EXPECT_TRUE(Black(h, h)) << h;
        EXPECT_TRUE(Black(h, short(h + 1))) << h;
        EXPECT_FALSE(Black(h, short(h + 3))) << h;
    }
    // The pen hangs below and to the right of its position: at the end point 25, 25 it covers
    // columns and rows 25 and 26.
    EXPECT_TRUE(Black(26, 26));
    EXPECT_FALSE(Black(27, 27));
}

TEST_F(Shapes, TheGreyPatternInBitClearWhitensEveryOtherPixel) {
    Rect r = {0, 0, 8, 8};
    PaintRect(&r);
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
    // In this mode the set bits paint the back colour and the clear bits leave the black alone.
    // The pattern starts with a set bit, so column 0 turns white in row 0 and stays black in row
    // 1. Column 8 lies outside the square.
    PenMode(patBic);
    PaintRect(&r);
    EXPECT_EQ(Row(0, 0, 9), ".#.#.#.#.");
    EXPECT_EQ(Row(1, 0, 9), "#.#.#.#..");

    // Pattern copy paints the clear bits too, in the back colour.
    Rect strip = {20, 0, 21, 8};
    RGBForeColor(&kRed);
    PenMode(patCopy);
    PaintRect(&strip);
    EXPECT_TRUE(GetPortPixel(fWorld, 0, 20) == kRed);
    EXPECT_TRUE(GetPortPixel(fWorld, 1, 20) == kWhite);
}

TEST_F(Shapes, PatternsStayWithThePixelsWhenTheOriginMoves) {
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
    // An odd shift on purpose: a pattern tied to local coordinates would start at column 101 with
    // a clear bit. The row painted below covers pixels 0 to 7 and still starts with a set one.
    SetOrigin(101, 0);
    Rect r = {0, 101, 1, 109};
    PaintRect(&r);
    SetOrigin(0, 0);
    EXPECT_EQ(Row(0, 0, 8), "#.#.#.#.");
}

TEST_F(Shapes, SetOriginMovesTheCoordinatesButNotThePixels) {
    SetOrigin(10, 20);
    Rect bounds;
    GetPortBounds(fWorld, &bounds);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 50);
    EXPECT_EQ(bounds.bottom, 60);
    // The visible region moved with the pixels: the far corner still draws.
    Rect corner = {59, 49, 60, 50};
    // Less the origin, column 49 and row 59 become pixel 39, 39, the last of the world.
    PaintRect(&corner);
    Rect dot = {20, 10, 21, 11};
    PaintRect(&dot);
    SetOrigin(0, 0);
    EXPECT_TRUE(Black(39, 39));
    EXPECT_TRUE(Black(0, 0));
    // Pixel 10, 20 is where the dot would be had the origin been ignored.
    EXPECT_FALSE(Black(10, 20));
}

TEST_F(Shapes, ScrollingMovesThePixelsAndErasesWhatIsUncovered) {
    Rect r = {0, 0, 20, 20}, column = {0, 2, 20, 3};
    PaintRect(&column);
    RgnHandle update = NewRgn();
    // Moves the square's pixels 5 to the right, so the line goes from column 2 to 7. Columns 0 to
    // 4 are uncovered, erased and returned in update.
    ScrollRect(&r, 5, 0, update);
    EXPECT_FALSE(Black(2, 10));
    EXPECT_TRUE(Black(7, 10));
    Rect strip;
    GetRegionBounds(update, &strip);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.right, 5);
    EXPECT_EQ(strip.top, 0);
    EXPECT_EQ(strip.bottom, 20);

    // Pixels leaving the rectangle are gone; nothing outside it changes.
    Rect outside = {0, 25, 20, 26};
    PaintRect(&outside);
    // The line would go from column 7 to 22, past the square's edge at 20, and is lost. The line
    // at column 25 lies outside and stays.
    ScrollRect(&r, 15, 0, update);
    EXPECT_FALSE(Black(22, 10));
    EXPECT_TRUE(Black(25, 10));
    GetRegionBounds(update, &strip);
    EXPECT_EQ(strip.right, 15);
    DisposeRgn(update);
}

TEST_F(Shapes, ScrollingKeepsToTheClip) {
    Rect r = {0, 0, 20, 20}, clip = {0, 0, 10, 20}, dot = {5, 5, 6, 6};
    PaintRect(&dot);
    ClipRect(&clip);
    RgnHandle update = NewRgn();
    ScrollRect(&r, 0, 10, update);
    // The dot would land below the clip: it is erased and not drawn there.
    EXPECT_FALSE(Black(5, 5));
    EXPECT_FALSE(Black(5, 15));
    Rect strip;
    GetRegionBounds(update, &strip);
    // The scroll uncovers rows 0 to 9, which is also as far as the clip reaches.
    EXPECT_EQ(strip.bottom, 10);
    DisposeRgn(update);
}

TEST_F(Shapes, GreyLiesBetweenBackAndForeColours) {
    // Serves as the fore colour going in and receives the mix: halfway between 0xFFFF and 0 is
    // 0x7FFF.
    RGBColor colour = kBlack;
    EXPECT_TRUE(GetGray(GetMainDevice(), &kWhite, &colour));
    EXPECT_EQ(colour.red, 0x7FFF);
    EXPECT_EQ(colour.blue, 0x7FFF);

    RGBColor same = kBlack;
    // Two equal colours have no grey between them, so the answer is false.
    EXPECT_FALSE(GetGray(GetMainDevice(), &kBlack, &same));
    EXPECT_TRUE(same == kBlack);
}

TEST_F(Shapes, InsettingPastTheMiddleEmptiesTheRectangle) {
    Rect r = {10, 10, 20, 30};
    InsetRect(&r, 2, 3);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.right, 28);
    EXPECT_EQ(r.bottom, 17);
    // The rows left are 13 to 17; taking 2 from both ends leaves no height. The whole rectangle is
    // then set to zero, which is why right is 0 and not 27.
    InsetRect(&r, 1, 2);
    EXPECT_TRUE(EmptyRect(&r));
    EXPECT_EQ(r.right, 0);
}

} // namespace
