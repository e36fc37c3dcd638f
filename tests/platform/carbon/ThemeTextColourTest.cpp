// The colour of theme text drawn into a Core Graphics context: the
// context's fill colour under its alpha for the Appearance call, black for
// the HITheme call whatever fill the caller left behind, grey when inactive.
#include "carbon/drawing/Appearance.h"
#include "carbon/hiview/CoreGraphics.h"
#include "carbon/hiview/HITheme.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Draw = std::function<void(CGContextRef)>;

// The most covered pixel (in the core of a stroke) after drawing into a
// clear 60 × 20 bitmap whose fill colour is red: its coverage and its colour
// with the coverage divided out, as 0xRRGGBB.
struct Core {
    int coverage;
    UInt32 colour;
};

Core CoreOf(CGFloat alpha, const Draw& draw) {
    CGContextRef context = CGBitmapContextCreate(nullptr, 60, 20, 8, 0, CGColorSpaceCreateDeviceRGB(), 0);
    CGContextSetRGBFillColor(context, 1, 0, 0, 1);
    CGContextSetAlpha(context, alpha);
    draw(context);
    UInt32 most = 0;
    auto* pixels = static_cast<const UInt8*>(CGBitmapContextGetData(context));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x) {
            UInt32 pixel = *reinterpret_cast<const UInt32*>(pixels + y * CGBitmapContextGetBytesPerRow(context) + x * 4);
            if (pixel >> 24 > most >> 24) most = pixel;
        }
    CGContextRelease(context);
    int a = int(most >> 24);
    auto straight = [a](UInt32 component) { return a ? UInt32((component * 255 + a / 2) / UInt32(a)) : 0; };
    return Core{a, straight(most >> 16 & 0xFF) << 16 | straight(most >> 8 & 0xFF) << 8 | straight(most & 0xFF)};
}

Draw ThemeTextBox(ThemeDrawState state) {
    return [state](CGContextRef context) {
        Rect box{2, 2, 18, 58};
        ASSERT_EQ(DrawThemeTextBox(CFSTR("HH"), kThemeSystemFont, state, false, &box, teFlushDefault, context), noErr);
    };
}

TEST(ThemeTextColourTest, TextTakesItsColourAsTheCallerSetIt) {
    Draw hiTheme = [](CGContextRef context) {
        HIThemeTextInfo info{};
        info.state = kThemeStateActive;
        info.fontID = kThemeSystemFont;
        HIRect box = CGRectMake(2, 2, 56, 16);
        ASSERT_EQ(HIThemeDrawTextBox(CFSTR("HH"), &box, &info, context, kHIThemeOrientationNormal), noErr);
    };
    struct Case {
        const char* name;
        CGFloat alpha;
        Draw draw;
        UInt32 colour;
        int minCoverage, maxCoverage;
    } cases[] = {
        {"the fill colour", 1, ThemeTextBox(kThemeStateActive), 0xFF0000, 0xC0, 0xFF},
        {"the fill colour under the context's alpha", 0.5, ThemeTextBox(kThemeStateActive), 0xFF0000, 0x60, 0x80},
        {"grey when inactive", 1, ThemeTextBox(kThemeStateInactive), 0x7F7F7F, 0xC0, 0xFF},
        {"the standard views' labels stay black and opaque", 0.5, hiTheme, 0x000000, 0xC0, 0xFF},
    };
    for (const Case& c : cases) {
        Core core = CoreOf(c.alpha, c.draw);
        for (int shift = 0; shift < 24; shift += 8)
            EXPECT_NEAR(int(core.colour >> shift & 0xFF), int(c.colour >> shift & 0xFF), 3) << c.name;
        EXPECT_GE(core.coverage, c.minCoverage) << c.name;
        EXPECT_LE(core.coverage, c.maxCoverage) << c.name;
    }
}

TEST(ThemeTextColourTest, TheCallersFillColourAndAlphaOutliveALabel) {
    CGContextRef context = CGBitmapContextCreate(nullptr, 4, 4, 8, 0, CGColorSpaceCreateDeviceRGB(), 0);
    CGContextSetRGBFillColor(context, 0, 0, 1, 1);
    CGContextSetAlpha(context, 0.5);
    HIThemeTextInfo info{};
    info.fontID = kThemeSystemFont;
    HIRect box = CGRectMake(0, 0, 4, 4);
    HIThemeDrawTextBox(CFSTR("x"), &box, &info, context, kHIThemeOrientationNormal);
    CGContextClearRect(context, box);
    CGContextFillRect(context, box);
    UInt32 pixel = *static_cast<const UInt32*>(CGBitmapContextGetData(context));
    EXPECT_EQ(pixel, 0x80000080u);
    CGContextRelease(context);
}

} // namespace
