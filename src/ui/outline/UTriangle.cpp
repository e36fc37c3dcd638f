/*
 * Draws a disclosure triangle from icon suites and animates a click on it. The resting picture
 * comes from DrawTriangle, which loads each suite on first use and keeps it; the tracking frames
 * come from a 'SICN' list instead. TriangleClicked holds control until the button comes up and
 * leaves the change of state to its caller.
 */
#include "src/ui/outline/UTriangle.h"

#include "carbon/icons/IconServices.h"
#include "carbon/windows/MacWindows.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/graphics/DrawSICN.h"
#include "src/foundation/system/UEvents.h"

namespace {

Handle sClosed = nullptr;
Handle sOpen = nullptr;

Handle LoadSuite(short id) {
    Handle suite = nullptr;
    GetIconSuite(&suite, id, kSelectorAllSmallData);
    return FailNILRes(suite);
}

// The left and top edges belong to the square, the right and bottom ones do not: at h = 10 it
// covers columns 10 to 25.
bool Inside(Point p, const Rect& r) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

} // namespace

Rect UTriangle::GetTriangleRect(short h, short v) {
    return Rect{v, h, short(v + kSize), short(h + kSize)};
}

Handle UTriangle::Suite(bool open) {
    Handle& suite = open ? sOpen : sClosed;
    // A load that fails throws before the assignment, so the next call tries again.
    if (!suite) suite = LoadSuite(open ? kOpenSuite : kClosedSuite);
    return suite;
}

void UTriangle::DrawTriangle(short h, short v, bool open) {
    Rect square = GetTriangleRect(h, v);
    PlotIconSuite(&square, kAlignNone, kTransformNone, Suite(open));
}

void UTriangle::DrawFrame(const Rect& square, short frame) {
    // A 'SICN' sets only its black pixels: the frame before must go first.
    EraseRect(&square);
    DrawSICN(kFrames, frame, Point{square.top, square.left});
}

bool UTriangle::TriangleClicked(Point mouse, short h, short v, bool open) {
    const Rect square = GetTriangleRect(h, v);
    if (!Inside(mouse, square)) return false;
    const short pressed = open ? kFrameOpenPressed : kFrameClosedPressed;
    const short resting = open ? kFrameOpen : kFrameClosed;
    DrawFrame(square, pressed);
    bool inside = true;
    MouseTrackingResult result = kMouseTrackingMouseDown;
    while (result != kMouseTrackingMouseUp) {
        Point where;
        TrackMouseLocation(nullptr, &where, &result);
        bool nowInside = Inside(where, square);
        // Redrawn only when the pointer crosses the edge, which avoids flicker while it moves
        // within.
        if (nowInside != inside) DrawFrame(square, nowInside ? pressed : resting);
        inside = nowInside;
    }
    if (!inside) {
        EraseRect(&square);
        DrawTriangle(h, v, open);
        return false;
    }
    DrawFrame(square, kFrameHalfTurned);
    UEvents::Wait(kTurnPause);
    // A closed triangle runs through frames 2, 3 and 4, an open one through 4, 3 and 2.
    DrawFrame(square, open ? kFrameClosedPressed : kFrameOpenPressed);
    return true;
}
