// A port of the program's own on the screen: global coordinates, pixels of
// its own, and the screen's port current again once it goes.
#include "carbon/drawing/QuickDraw.h"

#include <gtest/gtest.h>

namespace {

TEST(NewPort, CoversTheScreenWithPixelsOfItsOwn) {
    GrafPtr screen;
    GetPort(&screen);
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port, screen);
    Rect bounds, screenBounds;
    GetPortBounds(port, &bounds);
    GetPortBounds(screen, &screenBounds);
    EXPECT_EQ(bounds.top, screenBounds.top);
    EXPECT_EQ(bounds.left, screenBounds.left);
    EXPECT_EQ(bounds.bottom, screenBounds.bottom);
    EXPECT_EQ(bounds.right, screenBounds.right);

    SetPort(port);
    RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    Rect spot{10, 10, 20, 20};
    PaintRect(&spot);
    EXPECT_EQ(GetPortPixel(port, 15, 15).red >> 8, 0xFF);
    EXPECT_EQ(GetPortPixel(port, 15, 15).green >> 8, 0);
    EXPECT_NE(GetPortPixel(screen, 15, 15).red >> 8, 0xFF); // the screen's pixels are untouched

    DisposePort(port);
    GrafPtr current;
    GetPort(&current);
    EXPECT_EQ(current, screen);
}

} // namespace
