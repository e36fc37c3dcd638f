// Inverting pixels plainly and in hilite mode, within the clip, and the theme
// font answers that text panes take their font from.
#include "carbon/drawing/Inversion.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/processes/LowMem.h"
#include "carbon/processes/ScriptManager.h"
#include "tests/platform/carbon/CurrentWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kRed = {0xFFFF, 0, 0};
constexpr RGBColor kYellow = {0xFFFF, 0xFFFF, 0};

// Exact on all three 16-bit channels, so a colour rounded on its way through the port counts as
// different.
bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class Inversion : public ::testing::Test {
protected:
    // Each test starts on a white world. The hilite colour is read here because it is a setting:
    // tests compare with it, and one changes it and puts it back.
    void SetUp() override {
        ASSERT_EQ(fCurrent.Status(), noErr);
        RGBBackColor(&kWhite);
        EraseRect(&kBounds);
        LMGetHiliteRGB(&fHilite);
    }
    // A set bit means no request, so this drops a hilite request that a test left unused.
    void TearDown() override { LMSetHiliteMode(0xFF); }

    RGBColor At(short h, short v) const { return GetPortPixel(fCurrent.World(), h, v); }
    void Paint(const Rect& r, const RGBColor& c) {
        RGBForeColor(&c);
        PaintRect(&r);
    }
    // Clearing the bit asks for hilite mode in the next inversion; the other bits keep their
    // values.
    static void AskHiliteMode() { LMSetHiliteMode(UInt8(LMGetHiliteMode() & ~(1 << pHiliteBit))); }

    static constexpr Rect kBounds{0, 0, 20, 20};
    CurrentWorld fCurrent{kBounds};
    RGBColor fHilite{};
};

// Red {FFFF, 0, 0} turns into {0, FFFF, FFFF} and white into black, and a second inversion
// restores both.
TEST_F(Inversion, PlainInversionComplementsEveryPixelOnce) {
    Paint(Rect{0, 0, 10, 10}, kRed);
    Rect r{0, 0, 20, 20};
    InvertRect(&r);
    EXPECT_TRUE(Same(At(5, 5), RGBColor{0, 0xFFFF, 0xFFFF}));
    EXPECT_TRUE(Same(At(15, 15), RGBColor{0, 0, 0}));
    InvertRect(&r);
    EXPECT_TRUE(Same(At(5, 5), kRed));
    EXPECT_TRUE(Same(At(15, 15), kWhite));
}

TEST_F(Inversion, HiliteModeTradesBackAndHiliteColoursAndLastsOneCall) {
    Paint(Rect{0, 0, 10, 10}, kRed); // "text" on the selection keeps its colour
    Rect r{0, 0, 20, 20};
    AskHiliteMode();
    InvertRect(&r);
    EXPECT_TRUE(Same(At(15, 15), fHilite));
    EXPECT_TRUE(Same(At(5, 5), kRed));
    // The inversion sets the bit again, so each further hilite inversion needs its own request.
    EXPECT_NE(LMGetHiliteMode() & (1 << pHiliteBit), 0) << "hilite mode is used up";

    AskHiliteMode();
    InvertRect(&r);
    EXPECT_TRUE(Same(At(15, 15), kWhite)) << "a second hilite inversion takes the selection away";
    EXPECT_TRUE(Same(At(5, 5), kRed));
}

TEST_F(Inversion, HiliteModeFollowsTheBackColourAndTheSetHiliteColour) {
    // The swap is between the current background and the hilite colour, so the world is erased to
    // yellow first; white pixels would not take part.
    RGBBackColor(&kYellow);
    EraseRect(&kBounds);
    RGBColor green{0, 0x8080, 0};
    LMSetHiliteRGB(&green);
    Rect r{0, 0, 20, 20};
    AskHiliteMode();
    InvertRect(&r);
    EXPECT_TRUE(Same(At(3, 3), green));
    // TearDown resets only the mode, so the colour has to be put back here.
    LMSetHiliteRGB(&fHilite);
}

TEST_F(Inversion, StaysWithinTheRectangleAndTheClip) {
    // The clip ends at column 10 and the rectangle starts at 5, so only columns 5 to 9 of rows 5
    // to 14 are inverted. Row 15 is already outside, since a Rect leaves out its bottom edge.
    Rect clip{0, 0, 20, 10};
    ClipRect(&clip);
    Rect r{5, 5, 15, 15};
    InvertRect(&r);
    ClipRect(&kBounds);
    EXPECT_TRUE(Same(At(7, 7), RGBColor{0, 0, 0}));
    EXPECT_TRUE(Same(At(12, 7), kWhite)) << "outside the clip";
    EXPECT_TRUE(Same(At(3, 3), kWhite)) << "outside the rectangle";
    EXPECT_TRUE(Same(At(7, 15), kWhite));
}

TEST(ThemeFonts, NameTheSystemFamilyWithTheThemeSizeAndFace) {
    struct Case {
        ThemeFontID id;
        SInt16 size;
        Style style;
    } cases[] = {{kThemeSystemFont, 13, normal}, {kThemeEmphasizedSystemFont, 13, bold}, {kThemeLabelFont, 10, normal}};
    for (const Case& c : cases) {
        Str255 name;
        SInt16 size = 0;
        // No case expects 99, so a style that was never written cannot pass.
        Style style = 99;
        ASSERT_EQ(GetThemeFont(c.id, smSystemScript, name, &size, &style), noErr) << c.id;
        short family = -1;
        // The name is turned back into a family number, so the test does not depend on what the
        // system font is called.
        GetFNum(name, &family);
        EXPECT_EQ(family, systemFont) << c.id;
        EXPECT_EQ(size, c.size) << c.id;
        EXPECT_EQ(style, c.style) << c.id;
    }
    Str255 name;
    SInt16 size;
    Style style;
    EXPECT_EQ(GetThemeFont(77, smSystemScript, name, &size, &style), paramErr);
}

} // namespace
