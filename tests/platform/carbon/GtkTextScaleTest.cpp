// The factor by which the desktop's text settings grow the program's windows.
#include "carbon/gtk/GtkTextScale.h"

#include <gtest/gtest.h>

namespace {

TEST(GtkTextScale, FollowsTheResolutionAndGdkDpiScaleInQuarterStepsFromOneToFourWithinTheScreen) {
    struct Case {
        double dotsPerInch;
        const char* dpiScale;
        double factor;
        int screenWidth = 0, screenHeight = 0;
    };
    const Case cases[] = {
        {0, nullptr, 1},      // the desktop names nothing
        {96, nullptr, 1},     // the plain resolution
        {144, nullptr, 1.5},  // Xft.dpi 144
        {192, nullptr, 2},    // Xft.dpi 192
        {120, nullptr, 1.25}, //
        {110, nullptr, 1.25}, // between steps: the nearest quarter
        {0, "1.5", 1.5},      // GDK_DPI_SCALE alone
        {144, "2", 3},        // both together
        {72, nullptr, 1},     // smaller text keeps the windows whole
        {96, "0.5", 1},       //
        {96, "abc", 1},       // a scale that is no number
        {96, "-2", 1},        //
        {96, "", 1},          //
        {96, "inf", 1},       //
        {960, nullptr, 4},    // no window fits beyond four times
        {-1, nullptr, 1},     // GTK's "unset"
        // The main window at its smallest still fits the screen's work area.
        {192, nullptr, 2, 2560, 1600},   // room enough
        {192, nullptr, 1.5, 1280, 800},  // 800 / 512 = 1.56
        {0, "2", 1.5, 1280, 800},        // GDK_DPI_SCALE alike
        {192, nullptr, 1.25, 800, 1600}, // the width decides: 800 / 640
        {144, nullptr, 1, 1024, 480},    // too small for any growth
        {96, nullptr, 1, 320, 240},      // never below the plain size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dotsPerInch << " dpi, scale " << (c.dpiScale ? c.dpiScale : "unset")
                                        << ", screen " << c.screenWidth << "x" << c.screenHeight);
        EXPECT_DOUBLE_EQ(GtkTextScale::FactorFor(c.dotsPerInch, c.dpiScale, c.screenWidth, c.screenHeight), c.factor);
    }
}

} // namespace
