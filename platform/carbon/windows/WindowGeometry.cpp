// Where windows and their parts are: the structure around the content, the
// parts FindWindow tells apart, moving, sizing and zooming.
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

#include <algorithm>

namespace {

constexpr short kTitleBarHeight = 22;
constexpr short kSmallTitleBarHeight = 16;
// The space above and below a box in its title bar; the side of the box follows from it
// (TitleBox).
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

// Right and bottom edges are outside, so rectangles that touch share no point: with left 10 and
// right 20, h 10 is in and h 20 is not. An empty rectangle holds no point, which is why a box the
// window lacks is never hit.
bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

// The window's bounds are its content; the bar sits directly on top of it, equally wide. A class
// without a title bar gets a rectangle of height 0.
Rect TitleBar(WindowRef w) {
    const Rect& c = w->bounds;
    return Rect{short(c.top - TitleBarHeight(w->windowClass)), c.left, c.top, c.right};
}

// The content and the title bar together; there is no frame at the sides or the bottom.
Rect Structure(WindowRef w) {
    Rect r = w->bounds;
    r.top = TitleBar(w).top;
    return r;
}

// A box of the title bar, from its left edge; empty without a title bar.
Rect TitleBox(WindowRef w, short fromLeft) {
    Rect bar = TitleBar(w);
    // A bar of 22 gives a box of 22 - 2 * 3 = 16, one of 16 gives 10. Without a bar the size is -6
    // and the box is empty.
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

// The order of the tests matters: the close and zoom boxes lie within the title bar and the grow
// box within the content, so the smaller part is asked first. The caller has already found the
// point to be in the structure, so what remains is content.
WindowPartCode PartOf(WindowRef w, Point p) {
    if (w->kind < 0) return inSysWindow;
    if (In(p, CloseBox(w))) return inGoAway;
    if (In(p, ZoomBox(w))) return w->zoomed ? inZoomIn : inZoomOut;
    if (In(p, TitleBar(w))) return inDrag;
    if (In(p, GrowBox(w))) return inGrow;
    return inContent;
}

// Keeps the top left corner. A size that is not positive changes neither the port nor the bounds.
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

void InvalidateAll(WindowRef w) {
    if (!w->port) return;
    Rect all;
    // InvalWindowRect takes the window's local coordinates, so the port's bounds are used and not
    // the global content rectangle.
    GetPortBounds(w->port, &all);
    InvalWindowRect(w, &all);
}

// The content moved and sized at once, the handlers told once; invalid first
// with update, so that a handler drawing at once finds what to draw.
void SetContent(WindowRef w, const Rect& content, bool update, UInt32 cause) {
    // A copy, as the next steps change the bounds in place; the presenter and the handlers are
    // told by comparing with it.
    Rect previous = w->bounds;
    // The move comes first because Resize measures the right and bottom edges from the top left
    // corner.
    MoveTo(w, content.left, content.top);
    Resize(w, short(content.right - content.left), short(content.bottom - content.top));
    if (update) InvalidateAll(w);
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) {
        if (previous.left != w->bounds.left || previous.top != w->bounds.top) o->WindowMoved(w);
        if (previous.right - previous.left != w->bounds.right - w->bounds.left ||
            previous.bottom - previous.top != w->bounds.bottom - w->bounds.top)
            o->WindowResized(w);
    }
    // Sent last, when the port, the bounds and the presenter agree, since handlers run inside this
    // call. SendBoundsChanged itself drops a change that changed nothing.
    carbon_internal::SendBoundsChanged(w, previous, cause);
}

// The positioning bounds of the screen that shows the most of the structure;
// the main screen's when none shows any of it.
Rect ScreenOf(WindowRef w) {
    Rect structure = Structure(w), best{}, common;
    // Below any real area, so the first screen touched is taken; a later one must show more to
    // replace it, and a tie stays with the earlier device.
    long bestArea = -1;
    for (GDHandle device = GetDeviceList(); device; device = GetNextDevice(device)) {
        Rect screen;
        if (GetDeviceRect(device, &screen) != noErr || !SectRect(&structure, &screen, &common)) continue;
        long area = long(common.bottom - common.top) * (common.right - common.left);
        // The area is measured on the whole screen, menu bar included; only then is screen
        // overwritten with the positioning bounds that are returned.
        if (area > bestArea && GetAvailableWindowPositioningBounds(device, &screen) == noErr) {
            bestArea = area;
            best = screen;
        }
    }
    if (bestArea < 0) GetAvailableWindowPositioningBounds(GetMainDevice(), &best);
    return best;
}

// How far a span moves along one axis to lie within the screen's; one too
// long for the screen starts where the screen does.
short ShiftInto(short start, short end, short screenStart, short screenEnd) {
    // On a screen from 0 to 1280, a span from 1200 to 1500 moves by -220 to end at 1280, and one
    // from -50 to 200 moves by 50. A span from 100 to 1500 is too long and moves by -100 to start
    // at 0.
    if (start < screenStart || end - start > screenEnd - screenStart) return short(screenStart - start);
    if (end > screenEnd) return short(screenEnd - end);
    return 0;
}

} // namespace

namespace carbon_internal {

void MoveWindowFor(WindowRef window, short hGlobal, short vGlobal, UInt32 cause) {
    if (!window) return;
    Rect content = window->bounds;
    OffsetRect(&content, short(hGlobal - content.left), short(vGlobal - content.top));
    SetContent(window, content, false, cause);
}

void SizeWindowFor(WindowRef window, short width, short height, bool update, UInt32 cause) {
    // Refused here, because SetContent would still invalidate the window although Resize ignores
    // such a size.
    if (!window || width <= 0 || height <= 0) return;
    Rect content{window->bounds.top, window->bounds.left, short(window->bounds.top + height),
                 short(window->bounds.left + width)};
    SetContent(window, content, update, cause);
}

} // namespace carbon_internal

WindowPartCode FindWindow(Point thePoint, WindowRef* window) {
    if (window) *window = nullptr;
    // The menu bar is asked before the windows, so it wins over a window lying beneath it. The
    // window was set to null above, which is what the menu bar and the desk answer.
    if (thePoint.v >= 0 && thePoint.v < GetMBarHeight()) return inMenuBar;
    // The order is front first, so the first visible window whose structure holds the point is the
    // one on top there.
    for (WindowRef w : carbon_internal::WindowOrder()) {
        if (!w->visible || !In(thePoint, Structure(w))) continue;
        if (window) *window = w;
        return PartOf(w, thePoint);
    }
    return inDesk;
}

// A part the window lacks is no error: its rectangle comes back empty with noErr. Regions not
// listed here give paramErr and leave globalBounds untouched.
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
    // From here on the rectangle is the content's: a structure top of 100 on a document window
    // gives a content top of 122. The test for empty follows this step, so a structure no taller
    // than the title bar also counts as empty.
    if (regionCode == kWindowStructureRgn) content.top = short(content.top + TitleBarHeight(window->windowClass));
    // An empty rectangle moves the window and keeps its size.
    if (content.right <= content.left || content.bottom <= content.top)
        content = Rect{content.top, content.left, short(content.top + window->bounds.bottom - window->bounds.top),
                       short(content.left + window->bounds.right - window->bounds.left)};
    SetContent(window, content, false, 0);
    return noErr;
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front) {
    if (!window) return;
    carbon_internal::MoveWindowFor(window, hGlobal, vGlobal, 0);
    if (front) SelectWindow(window);
}

void SizeWindow(WindowRef window, short w, short h, Boolean fUpdate) {
    carbon_internal::SizeWindowFor(window, w, h, fUpdate, 0);
}

// Without a state set by the program, the standard state is the main screen below the menu bar and
// the window's own title bar: with both 22 high on 1280 x 800, the content is top 44, left 0,
// bottom 800, right 1280. The answer is the zoomed flag, not a comparison of bounds. A null window
// gets the rectangle without a title bar, and false.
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
    // From now on IsWindowInStandardState, and so ZoomWindow, takes this rectangle instead of the
    // one worked out from the screen.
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
    // Zooming in goes to this rectangle, but zooming out from anywhere but the standard state
    // replaces it first.
    window->userState = *inUserState;
    return noErr;
}

// While the window is not zoomed its present bounds are the user state; the stored one counts only
// when it is zoomed.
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
        // Without this test a second zoom out would store the standard state as the user state,
        // and zooming in would have nowhere to return to.
        if (!atStandard) window->userState = window->bounds;
        // The flag changes before the bounds, so a handler of the bounds change already reads the
        // new state.
        window->zoomed = true;
        SetContent(window, standard, true, kWindowBoundsChangeZoom);
    } else if (partCode == inZoomIn && window->zoomed) {
        window->zoomed = false;
        SetContent(window, window->userState, true, kWindowBoundsChangeZoom);
    } else {
        // Any other part, or zooming in a window that is not zoomed, moves nothing and only has
        // the window redrawn.
        InvalidateAll(window);
    }
    if (front) SelectWindow(window);
}

// Works on two rectangles side by side: region, the part that must lie on the screen, decides the
// size and shift, and content takes the same changes.
OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode regionCode, WindowConstrainOptions options,
                                 const Rect* inScreenRect, Rect* outStructure) {
    if (!window) return errInvalidWindowRef;
    Rect region;
    if (OSStatus err = GetWindowBounds(window, regionCode, &region)) return err;
    const Rect screen = inScreenRect ? *inScreenRect : ScreenOf(window);
    Rect content = window->bounds;
    Rect common;
    // Taken before any shrinking, so partial showing is judged by where the window stands now.
    bool showsPartly = SectRect(&region, &screen, &common);
    if ((options & kWindowConstrainMayResize)) {
        short tooWide = short(std::max(0, (region.right - region.left) - (screen.right - screen.left)));
        short tooHigh = short(std::max(0, (region.bottom - region.top) - (screen.bottom - screen.top)));
        // At least one pixel of content is left in each direction, so the new size is one that
        // Resize accepts.
        tooWide = short(std::min(tooWide, short(content.right - content.left - 1)));
        tooHigh = short(std::min(tooHigh, short(content.bottom - content.top - 1)));
        content.right = short(content.right - tooWide);
        content.bottom = short(content.bottom - tooHigh);
        // The region shrinks along with the content, so the test for fit below sees the new size.
        region.right = short(region.right - tooWide);
        region.bottom = short(region.bottom - tooHigh);
    }
    bool fits = region.right - region.left <= screen.right - screen.left &&
                region.bottom - region.top <= screen.bottom - screen.top;
    // The window stays put when showing a part is enough and a part shows, or when it is still too
    // large and the caller did not ask to move it regardless.
    bool stays = ((options & kWindowConstrainAllowPartial) && showsPartly) ||
                 (!fits && !(options & kWindowConstrainMoveRegardlessOfFit));
    short dh = stays ? 0 : ShiftInto(region.left, region.right, screen.left, screen.right);
    // Shifting by the structure keeps the title bar in view: a document window with content top 10
    // has structure top -12, so below a menu bar of 22 it moves by 34, to content top 44.
    short dv = stays ? 0 : ShiftInto(region.top, region.bottom, screen.top, screen.bottom);
    OffsetRect(&content, dh, dv);
    if (!(options & kWindowConstrainCalcOnly)) SetContent(window, content, true, 0);
    // Answered with kWindowConstrainCalcOnly too, and as the whole structure whichever region was
    // constrained.
    if (outStructure) {
        *outStructure = content;
        outStructure->top = short(content.top - TitleBarHeight(window->windowClass));
    }
    return noErr;
}
