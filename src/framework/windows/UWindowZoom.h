// The zoom box of a framework window. Zooming out first sets the window's
// standard state: its ideal size, on the screen that shows the most of its
// content, moved and cut so that it stays whole on that screen with small
// gaps to the edges. Then the Window Manager zooms either way.
#pragma once

#include "carbon/windows/MacWindows.h"

class UWindowZoom {
public:
    // part: inZoomIn or inZoomOut. ideal: the wanted content rectangle,
    // relative to the content's top-left; null for as large as the screen
    // allows.
    static void ZoomTheWindow(WindowRef window, WindowPartCode part, const Rect* ideal);

    // The device loop's procedure: data is the search record (ZoomTheWindow's
    // own), which keeps the screen with the largest part of the content.
    static void CalcWindowAreaOnScreen(short depth, short flags, GDHandle device, long data);
    // The shift along one axis that brings a span back onto the screen, with
    // 3 pixels to spare; none when the span sticks out on both sides.
    static short CalculateOffsetAmount(short start, short end, short visibleStart, short visibleEnd,
                                       short screenStart, short screenEnd);

    // The frame around the content: the title bar (at least 21 pixels) and
    // the borders.
    static short GetTitleBarHeight(WindowRef window);
    static short GetLeftBorder(WindowRef window);
    static short GetRightBorder(WindowRef window);
    static short GetBottomBorderHeight(WindowRef window);
};
