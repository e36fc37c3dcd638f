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
        int windowScale = 1;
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
        // GDK_SCALE makes GTK's pixels larger than the screen's: below the
        // plain size where the window would not fit otherwise, never so far
        // that one of the program's pixels covers less than one of the screen's.
        {0, nullptr, 0.75, 640, 400, 2},  // 1280 x 800 at GDK_SCALE 2: 400 / 512 = 0.78
        {0, nullptr, 1, 1280, 800, 2},    // room enough: the plain size
        {72, nullptr, 1, 1280, 800, 2},   // smaller text still keeps the windows whole
        {0, nullptr, 0.5, 320, 200, 2},   // never below one to one
        {0, nullptr, 0.5, 426, 266, 3},   // 266 / 512 = 0.52: a half step fits
        {0, nullptr, 1.0 / 3, 100, 100, 3}, //
        {0, "2", 1.5, 1280, 800, 2},      // larger text, as far as it fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dotsPerInch << " dpi, scale " << (c.dpiScale ? c.dpiScale : "unset")
                                        << ", screen " << c.screenWidth << "x" << c.screenHeight << " at "
                                        << c.windowScale);
        EXPECT_DOUBLE_EQ(GtkTextScale::FactorFor(c.dotsPerInch, c.dpiScale, c.screenWidth, c.screenHeight, c.windowScale),
                         c.factor);
    }
}

} // namespace
