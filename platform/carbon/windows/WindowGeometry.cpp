// Where windows and their parts are: the structure around the content, the
// parts FindWindow tells apart, moving, sizing and zooming.
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

namespace {

constexpr short kTitleBarHeight = 22;
constexpr short kSmallTitleBarHeight = 16;
constexpr short kBoxInset = 3;
constexpr short kCloseBoxLeft = 7;
constexpr short kZoomBoxLeft = 47;
constexpr short kGrowBoxSize = 15;

short TitleBarHeight(WindowClass c) {
    switch (c) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return kTitleBarHeight;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return kSmallTitleBarHeight;
    default:
        return 0;
    }
}

bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

Rect TitleBar(WindowRef w) {
    const Rect& c = w->bounds;
    return Rect{short(c.top - TitleBarHeight(w->windowClass)), c.left, c.top, c.right};
}

Rect Structure(WindowRef w) {
    Rect r = w->bounds;
    r.top = TitleBar(w).top;
    return r;
}

// A box of the title bar, from its left edge; empty without a title bar.
Rect TitleBox(WindowRef w, short fromLeft) {
    Rect bar = TitleBar(w);
    short size = short(bar.bottom - bar.top - 2 * kBoxInset);
    if (size <= 0) return Rect{0, 0, 0, 0};
    short top = short(bar.top + kBoxInset);
    short left = short(bar.left + fromLeft);
    return Rect{top, left, short(top + size), short(left + size)};
}

Rect CloseBox(WindowRef w) {
    return (w->attributes & kWindowCloseBoxAttribute) ? TitleBox(w, kCloseBoxLeft) : Rect{0, 0, 0, 0};
}

Rect ZoomBox(WindowRef w) {
    return (w->attributes & kWindowFullZoomAttribute) ? TitleBox(w, kZoomBoxLeft) : Rect{0, 0, 0, 0};
}

Rect GrowBox(WindowRef w) {
    if (!(w->attributes & kWindowResizableAttribute)) return Rect{0, 0, 0, 0};
    const Rect& c = w->bounds;
    return Rect{short(c.bottom - kGrowBoxSize), short(c.right - kGrowBoxSize), c.bottom, c.right};
}

WindowPartCode PartOf(WindowRef w, Point p) {
    if (w->kind < 0) return inSysWindow;
    if (In(p, CloseBox(w))) return inGoAway;
    if (In(p, ZoomBox(w))) return w->zoomed ? inZoomIn : inZoomOut;
    if (In(p, TitleBar(w))) return inDrag;
    if (In(p, GrowBox(w))) return inGrow;
    return inContent;
}

void Resize(WindowRef w, short width, short height) {
    if (width <= 0 || height <= 0) return;
    if (w->port) quickdraw::ResizeWindowPort(w->port, width, height);
    w->bounds.right = short(w->bounds.left + width);
    w->bounds.bottom = short(w->bounds.top + height);
}

void MoveTo(WindowRef w, short left, short top) {
    short dh = short(left - w->bounds.left), dv = short(top - w->bounds.top);
    OffsetRect(&w->bounds, dh, dv);
}

} // namespace

WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
    if (window) *window = nullptr;
    if (thePoint.v >= 0 && thePoint.v < GetMBarHeight()) return inMenuBar;
    for (WindowRef w : carbon_internal::WindowOrder()) {
        if (!w->visible || !In(thePoint, Structure(w))) continue;
        if (window) *window = w;
        return PartOf(w, thePoint);
    }
    return inDesk;
}

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds) {
    if (!window) return errInvalidWindowRef;
    if (!globalBounds) return paramErr;
    switch (regionCode) {
    case kWindowStructureRgn:
        *globalBounds = Structure(window);
        return noErr;
    case kWindowContentRgn:
    case kWindowGlobalPortRgn:
        *globalBounds = window->bounds;
        return noErr;
    case kWindowTitleBarRgn:
    case kWindowTitleTextRgn:
    case kWindowDragRgn:
        *globalBounds = TitleBar(window);
        return noErr;
    case kWindowCloseBoxRgn:
        *globalBounds = CloseBox(window);
        return noErr;
    case kWindowZoomBoxRgn:
        *globalBounds = ZoomBox(window);
        return noErr;
    case kWindowGrowRgn:
        *globalBounds = GrowBox(window);
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds) {
    if (!window) return errInvalidWindowRef;
    if (!globalBounds || (regionCode != kWindowContentRgn && regionCode != kWindowStructureRgn)) return paramErr;
    Rect content = *globalBounds;
    if (regionCode == kWindowStructureRgn) content.top = short(content.top + TitleBarHeight(window->windowClass));
    MoveTo(window, content.left, content.top);
    Resize(window, short(content.right - content.left), short(content.bottom - content.top));
    return noErr;
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
    if (!window) return;
    MoveTo(window, hGlobal, vGlobal);
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate) {
    if (!window) return;
    Resize(window, w, h);
    if (fUpdate && window->port) {
        Rect all{0, 0, h, w};
        InvalWindowRect(window, &all);
    }
}

Boolean IsWindowInStandardState(WindowRef window, Point*, Rect* idealStandardState) {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    Rect standard{short(GetMBarHeight() + (window ? TitleBarHeight(window->windowClass) : 0)), 0,
                  screen.bounds.bottom, screen.bounds.right};
    if (window && window->hasStandardState) standard = window->standardState;
    if (idealStandardState) *idealStandardState = standard;
    return window && window->zoomed;
}

OSStatus SetWindowStandardState(WindowRef window, const Rect* inStdState) {
    if (!window) return errInvalidWindowRef;
    if (!inStdState) return paramErr;
    window->standardState = *inStdState;
    window->hasStandardState = true;
    return noErr;
}

OSStatus GetWindowStandardState(WindowRef window, Rect* outStdState) {
    if (!window) return errInvalidWindowRef;
    if (!outStdState) return paramErr;
    IsWindowInStandardState(window, nullptr, outStdState);
    return noErr;
}

OSStatus SetWindowUserState(WindowRef window, const Rect* inUserState) {
    if (!window) return errInvalidWindowRef;
    if (!inUserState) return paramErr;
    window->userState = *inUserState;
    return noErr;
}

OSStatus GetWindowUserState(WindowRef window, Rect* outUserState) {
    if (!window) return errInvalidWindowRef;
    if (!outUserState) return paramErr;
    *outUserState = window->zoomed ? window->userState : window->bounds;
    return noErr;
}

// The Window Manager keeps no more than the two states: zooming out from
// anywhere but the standard state remembers the bounds as the user state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front) {
    if (!window) return;
    Rect standard;
    IsWindowInStandardState(window, nullptr, &standard);
    const Rect& b = window->bounds;
    bool atStandard = b.top == standard.top && b.left == standard.left && b.bottom == standard.bottom &&
                      b.right == standard.right;
    if (partCode == inZoomOut) {
        if (!atStandard) window->userState = window->bounds;
        window->zoomed = true;
        SetWindowBounds(window, kWindowContentRgn, &standard);
    } else if (partCode == inZoomIn && window->zoomed) {
        window->zoomed = false;
        SetWindowBounds(window, kWindowContentRgn, &window->userState);
    }
    if (window->port) {
        Rect all;
        GetPortBounds(window->port, &all);
        InvalWindowRect(window, &all);
    }
    if (front) SelectWindow(window);
}
