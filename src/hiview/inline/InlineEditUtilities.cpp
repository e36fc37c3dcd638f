/*
 * Holds stateless helpers for the edit field: they convert frames, classify keys by character
 * code, refresh a window and track a control. The refresh takes a different path for compositing
 * and classic windows.
 */
#include "src/hiview/inline/InlineEditUtilities.h"

#include "base/Clock.h"
#include "carbon/controls/Controls.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/MacWindows.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

namespace {

// The key's character, 0 when the event has none.
UInt8 KeyChar(EventRef event) {
    UInt8 c = 0;
    if (GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof c, nullptr, &c) != noErr)
        return 0;
    return c;
}

} // namespace

void HIRectToRect(const HIRect& cgRect, Rect* rect) {
    rect->left = short(cgRect.origin.x);
    rect->top = short(cgRect.origin.y);
    // Adds to the truncated left: x 10.6 and width 20.7 give 10 and 30, not 31.
    rect->right = short(rect->left + cgRect.size.width);
    rect->bottom = short(rect->top + cgRect.size.height);
}

bool IsWindowCompositing(WindowRef window) {
    // The kind is tested first, so that only a framework window is looked up as a CWindow.
    if (!window || GetWindowKind(window) != CWindow::kFrameworkWindowKind) return true;
    CWindow* owner = CWindow::FromMacWindow(window);
    return !owner || owner->IsCompositing();
}

void HIViewUpdateBugFix(WindowRef window) {
    try {
        if (!IsWindowCompositing(window)) {
            if (gDesktop) gDesktop->UpdateWindows();
            return;
        }
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content) == noErr && content) {
            // Hiding and showing the content view makes it redraw; the whole port is invalidated
            // as well.
            HIViewSetVisible(content, false);
            HIViewSetVisible(content, true);
        }
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        InvalWindowRect(window, &bounds);
    } catch (...) {
    }
}

// A tick is about a sixtieth of a second, so 90 ticks give 1.5.
double GetTimeInSeconds() { return TickCount() / 60.0; }

bool IsCarriageReturn(EventRef event) {
    UInt8 c = KeyChar(event);
    return c == 3 || c == 13 || c == 27;
}

bool IsTabulator(EventRef event) { return KeyChar(event) == 9; }

bool IsSpecialCharacter(EventRef event) {
    UInt8 c = KeyChar(event);
    return c == 8 || (c >= 28 && c <= 31) || c == 127;
}

ControlPartCode TrackControlSafe(WindowRef window, ControlRef control, Point point) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(window);
    Rect bounds;
    GetPortBounds(GetWindowPort(window), &bounds);
    RgnHandle clip = NewRgn();
    GetClip(clip);
    SetOrigin(0, 0);
    // The clip is restated for origin (0, 0): port bounds from (10, 20) to (310, 220) become 300
    // wide and 200 high.
    Rect whole{0, 0, short(bounds.bottom - bounds.top), short(bounds.right - bounds.left)};
    ClipRect(&whole);
    ControlPartCode part = TrackControl(control, point, nullptr);
    // Undone in this order because SetOrigin and SetClip act on the current port: the caller's
    // port comes back last.
    SetOrigin(bounds.left, bounds.top);
    SetClip(clip);
    DisposeRgn(clip);
    SetPort(saved);
    return part;
}
