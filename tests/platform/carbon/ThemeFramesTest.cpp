/*
 * Draws theme frames, separators, brushes and the grow icon, then reads single pixels back to
 * check where they lie and in what colour. The ThemeFrames cases share an offscreen world that the
 * fixture makes the current port, so the drawing calls name no port and At reads from the same
 * world. One case also writes that world to a PNG and compares it with a golden picture. The grow
 * icon case draws in a window's own port instead.
 */
#include "ModelFixture.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/GrowIcon.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "tests/support/GoldenPicture.h"

#include <cairo.h>

#include <filesystem>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// Only the high byte of each component counts, so 0xECEC and 0xEC00 are the same: the 32-bit
// pixels read back hold eight bits for each component.
bool Same(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// A white offscreen world, current for the case.
class ThemeFrames : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: TearDown runs even when the ASSERT below ends SetUp
        // early, and it needs the old port to restore.
        GetGWorld(&fSavedPort, &fSavedDevice);
        // A Rect is top, left, bottom, right, so the world is 160 wide and 120 high.
        Rect bounds = {0, 0, 120, 160};
        ASSERT_EQ(NewGWorld(&fWorld, 32, &bounds, nullptr, nullptr, 0), noErr);
        SetGWorld(fWorld, nullptr);
        // EraseRect paints with the background colour, so white has to be set first.
        RGBBackColor(&kWhite);
        EraseRect(&bounds);
    }
    void TearDown() override {
        // The old port comes back before the world goes, so the current port is not left pointing
        // at a disposed one.
        SetGWorld(fSavedPort, fSavedDevice);
        DisposeGWorld(fWorld);
    }

    // Takes h before v, the reverse of the order in a Rect.
    RGBColor At(short h, short v) const { return GetPortPixel(fWorld, h, v); }

    GWorldPtr fWorld = nullptr;
    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
};

TEST_F(ThemeFrames, FramesLieJustOutsideTheRectangleInTheStatesGrey) {
    using Draw = OSStatus (*)(const Rect*, ThemeDrawState);
    struct Case {
        const char* name;
        Draw draw;
    } cases[] = {{"list box", DrawThemeListBoxFrame}, {"edit text", DrawThemeEditTextFrame}};
    for (const Case& c : cases)
        for (ThemeDrawState state : {kThemeStateActive, kThemeStateInactive}) {
            Rect all = {0, 0, 120, 160}, r = {10, 10, 30, 50};
            // Without this a frame left by the round before could pass for one the call failed to
            // draw.
            EraseRect(&all);
            ASSERT_EQ(c.draw(&r, state), noErr);
            // The rectangle covers columns 10 to 49 and rows 10 to 29, so a frame just outside it
            // lies on columns 9 and 50 and row 30. Column 8 must stay white, as the frame is one
            // pixel thick.
            EXPECT_TRUE(Same(At(9, 20), ThemeFrameColor(state))) << c.name;
            EXPECT_TRUE(Same(At(50, 20), ThemeFrameColor(state))) << c.name;
            EXPECT_TRUE(Same(At(30, 30), ThemeFrameColor(state))) << c.name;
            EXPECT_TRUE(Same(At(10, 20), kWhite)) << c.name << ": the inside is left";
            EXPECT_TRUE(Same(At(8, 20), kWhite)) << c.name;
        }
    // The active edit-text frame is darker along its top.
    Rect r = {10, 10, 30, 50};
    DrawThemeEditTextFrame(&r, kThemeStateActive);
    // Row 9 is the edge the loop above leaves out, since the active edit-text frame has another
    // colour there.
    EXPECT_FALSE(Same(At(30, 9), ThemeFrameColor(kThemeStateActive)));
}

TEST_F(ThemeFrames, TheFocusRingSurroundsTheRectangleAndIsErasedWithoutFocus) {
    Rect r = {20, 20, 40, 60};
    DrawThemeEditTextFrame(&r, kThemeStateActive);
    ASSERT_EQ(DrawThemeFocusRect(&r, true), noErr);
    // The ring is three pixels wide on each side: columns 17 to 19 and 60 to 62 around a rectangle
    // covering 20 to 59.
    for (short h : {17, 18, 19, 60, 61, 62})
        EXPECT_TRUE(Same(At(h, 30), ThemeFocusRingColor())) << h;
    EXPECT_TRUE(Same(At(16, 30), kWhite));
    EXPECT_TRUE(Same(At(20, 30), kWhite));

    DrawThemeFocusRect(&r, false);
    // Column 19 held the edit-text frame before the ring covered it. It turns white, so erasing
    // the ring does not bring the frame back.
    EXPECT_TRUE(Same(At(19, 30), kWhite));
    EXPECT_TRUE(Same(At(40, 17), kWhite));
}

TEST_F(ThemeFrames, ThemeDrawingKeepsThePenAndColours) {
    // Red and a 3 by 3 pen differ from a port's defaults, black and 1 by 1, so a call that reset
    // them instead of restoring them would show.
    constexpr RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    PenSize(3, 3);
    Rect r = {10, 10, 40, 60};
    DrawThemePlacard(&r, kThemeStateActive);
    DrawThemeSeparator(&r, kThemeStateActive);
    RGBColor fore;
    GetForeColor(&fore);
    PenState pen;
    GetPenState(&pen);
    EXPECT_TRUE(Same(fore, red));
    EXPECT_EQ(pen.pnSize.h, 3);
}

TEST_F(ThemeFrames, SeparatorsRunAlongTheLongerSide) {
    // The first is 50 wide and 6 high, so its line is horizontal, on row 12; the second is 4 wide
    // and 60 high, so its line is vertical, on column 81.
    Rect wide = {10, 10, 16, 60}, tall = {30, 80, 90, 84};
    DrawThemeSeparator(&wide, kThemeStateActive);
    DrawThemeSeparator(&tall, kThemeStateActive);
    EXPECT_TRUE(Same(At(30, 12), ThemeFrameColor(kThemeStateActive)));
    EXPECT_TRUE(Same(At(30, 11), kWhite));
    EXPECT_TRUE(Same(At(81, 50), ThemeFrameColor(kThemeStateActive)));
    EXPECT_TRUE(Same(At(80, 50), kWhite));
}

TEST_F(ThemeFrames, BrushesGiveTheirColours) {
    struct Case {
        ThemeBrush brush;
        RGBColor color;
    } cases[] = {
        {kThemeBrushDialogBackgroundActive, {0xECEC, 0xECEC, 0xECEC}},
        {kThemeBrushDialogBackgroundInactive, {0xF6F6, 0xF6F6, 0xF6F6}},
        {kThemeBrushActiveAreaFill, {0xFFFF, 0xFFFF, 0xFFFF}},
        {kThemeBrushSheetBackgroundOpaque, {0xE8E8, 0xE8E8, 0xE8E8}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SetThemeBackground(c.brush, 16, true), noErr) << c.brush;
        RGBColor back;
        GetBackColor(&back);
        EXPECT_TRUE(Same(back, c.color)) << c.brush;
    }
    EXPECT_EQ(SetThemeBackground(27, 16, true), appearanceBadBrushIndexErr);
}

// Every kind of frame, active above and inactive below, compared with the
// golden picture.
TEST_F(ThemeFrames, EveryKindDrawsAsItsGolden) {
    for (ThemeDrawState state : {kThemeStateActive, kThemeStateInactive}) {
        // Each state gets half of the 120 rows, the inactive one shifted down by 60.
        short top = state == kThemeStateActive ? 0 : 60;
        Rect list = {short(top + 8), 8, short(top + 30), 40},
             edit = {short(top + 8), 52, short(top + 24), 100};
        Rect primary = {short(top + 36), 8, short(top + 56), 40},
             secondary = {short(top + 36), 52, short(top + 56), 100};
        Rect placard = {short(top + 8), 110, short(top + 26), 152},
             separator = {short(top + 36), 110, short(top + 44), 152};
        DrawThemeListBoxFrame(&list, state);
        DrawThemeEditTextFrame(&edit, state);
        if (state == kThemeStateActive) DrawThemeFocusRect(&edit, true);
        DrawThemePrimaryGroup(&primary, state);
        DrawThemeSecondaryGroup(&secondary, state);
        DrawThemePlacard(&placard, state);
        DrawThemeSeparator(&separator, state);
    }
    std::string picture = (std::filesystem::temp_directory_path() / "kavor-theme-frames.png").string();
    ASSERT_EQ(cairo_surface_write_to_png(quickdraw::PortSurface(fWorld), picture.c_str()),
              CAIRO_STATUS_SUCCESS);
    // The skip comes after the picture is written, so it can still be looked at by hand.
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick's compare is not installed";
    golden::Comparison result =
        golden::Compare(kavortest::SourceDir() + "/tests/platform/carbon/golden/theme-frames.png", picture);
    EXPECT_EQ(result.status, 0) << result.differingPixels;
}

class GrowIcon : public ModelTest {};

TEST_F(GrowIcon, RidgesAreDarkWhileTheWindowIsHilited) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    CGrafPtr port = GetWindowPort(w);
    HiliteWindow(w, true);
    DrawGrowIcon(w);
    // The middle ridge runs from (198, 90) to (190, 98).
    RGBColor active = GetPortPixel(port, 194, 94);
    HiliteWindow(w, false);
    DrawGrowIcon(w);
    RGBColor inactive = GetPortPixel(port, 194, 94);
    // A smaller component is darker; the inactive ridge is lighter but must still show against
    // white.
    EXPECT_LT(active.red, inactive.red);
    EXPECT_LT(inactive.red, 0xFFFF);
    EXPECT_TRUE(Same(GetPortPixel(port, 196, 94), kWhite));
}

} // namespace
