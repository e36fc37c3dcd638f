/*
 * Draws with the pen in patXor and reads pixels back to check that the covered ones are inverted,
 * that the same drawing done twice restores them, and that a patterned pen inverts just where its
 * pattern has set bits. SetUp paints a two-coloured world first, because inversion shows as black
 * on white but as cyan on red. At then reads single pixels from that world.
 */
#include "CurrentWorld.h"

#include "carbon/drawing/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kRed = {0xFFFF, 0, 0};
constexpr RGBColor kCyan = {0, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack = {0, 0, 0};

bool operator==(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A 16 × 16 world: its left half white, its right half red.
class PenXor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fCurrent.Status(), noErr);
        Rect left = {0, 0, 16, 8}, right = {0, 8, 16, 16};
        RGBBackColor(&kWhite);
        EraseRect(&left);
        RGBBackColor(&kRed);
        EraseRect(&right);
        RGBBackColor(&kWhite);
        RGBForeColor(&kBlack);
        PenNormal();
        // PenNormal also resets the pen mode, so patXor has to be chosen after it.
        PenMode(patXor);
    }

    RGBColor At(short h, short v) const { return GetPortPixel(fCurrent.World(), h, v); }

    CurrentWorld fCurrent{Rect{0, 0, 16, 16}};
};

TEST_F(PenXor, InvertsThePixelsUnderThePenWhateverTheColours) {
    // The fields run top, left, bottom, right: rows 6 and 7 across the full width, so rows 5 and 8
    // must keep their colours.
    Rect bar = {6, 0, 8, 16};
    PaintRect(&bar);
    struct Case {
        short h, v;
        RGBColor expected;
    } cases[] = {
        {0, 6, kBlack}, {7, 7, kBlack}, {8, 6, kCyan}, {15, 7, kCyan}, // inverted
        {0, 5, kWhite}, {0, 8, kWhite}, {8, 5, kRed},  {15, 8, kRed},  // outside the bar
    };
    for (const Case& c : cases) EXPECT_TRUE(At(c.h, c.v) == c.expected) << c.h << "," << c.v;
}

TEST_F(PenXor, TheSameFrameTwiceLeavesThePixelsAsTheyWere) {
    Rect mark = {4, 2, 6, 14};
    FrameRect(&mark);
    EXPECT_TRUE(At(3, 4) == kBlack);
    EXPECT_TRUE(At(12, 5) == kCyan);
    FrameRect(&mark);
    for (short v = 0; v < 16; ++v)
        for (short h = 0; h < 16; ++h) ASSERT_TRUE(At(h, v) == (h < 8 ? kWhite : kRed)) << h << "," << v;
}

TEST_F(PenXor, OnlyThePatternsSetBitsInvert) {
    Pattern gray;
    PenPat(GetQDGlobalsGray(&gray));
    Rect all = {0, 0, 16, 16};
    PaintRect(&all);
    int inverted = 0;
    // The white half of row 0 has eight pixels, and a checkerboard sets every second one, which
    // gives four.
    for (short h = 0; h < 8; ++h) inverted += At(h, 0) == kBlack ? 1 : 0;
    EXPECT_EQ(inverted, 4);
    EXPECT_TRUE(At(0, 0) == kBlack) << "the checkerboard starts with a set bit";
    EXPECT_TRUE(At(1, 0) == kWhite);
    EXPECT_TRUE(At(8, 0) == kCyan);
    EXPECT_TRUE(At(9, 0) == kRed);
}

} // namespace
