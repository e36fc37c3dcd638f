/*
 * Draws the 15-pixel grow box at the bottom right of a window's port, its ridges darker when the
 * window is hilited. Pen and fore colour belong to the port, so they are read after SetPort and
 * put back before the caller's port is.
 */
#include "carbon/drawing/GrowIcon.h"

#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/WindowRecord.h"

namespace {

constexpr short kBoxSize = 15;
constexpr RGBColor kActiveRidge = {0x6666, 0x6666, 0x6666};
constexpr RGBColor kInactiveRidge = {0xBBBB, 0xBBBB, 0xBBBB};

} // namespace

void DrawGrowIcon(WindowRef window) {
    if (!window || !window->port) return;
    CGrafPtr saved = quickdraw::CurrentPort();
    SetPort(window->port);
    PenState pen;
    RGBColor fore;
    GetPenState(&pen);
    GetForeColor(&fore);
    Rect port;
    GetPortBounds(window->port, &port);
    Rect box = {short(port.bottom - kBoxSize), short(port.right - kBoxSize), port.bottom, port.right};
    EraseRect(&box);
    PenNormal();
    RGBForeColor(window->hilited ? &kActiveRidge : &kInactiveRidge);
    // Ridges from the right edge to the bottom edge, 4 pixels apart.
    for (short d = 4; d <= 12; d += 4) {
        // With right 200 and bottom 100, d = 4 runs from (198, 94) to (194, 98).
        MoveTo(short(port.right - 2), short(port.bottom - 2 - d));
        LineTo(short(port.right - 2 - d), short(port.bottom - 2));
    }
    RGBForeColor(&fore);
    SetPenState(&pen);
    SetPort(saved);
}
