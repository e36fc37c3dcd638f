// Following the mouse over windows, placing windows, and the coordinates of
// the current port.
#include "carbon/events/EventQueue.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/Clock.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <optional>

namespace {

constexpr short kCascadeOffset = 20;

// The global point where a pending simulated drag ends, or empty when none is pending. It holds
// one drag: setting another replaces it, and TakeDragEnd empties it. DragWindow, ResizeWindow and
// GrowWindow do nothing while it is empty.
std::optional<Point> gDragEnd;

// The right and bottom edges lie outside, so a box from 10 to 20 holds 10 through 19.
bool In(Point p, const Rect& r) { return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom; }

Rect Screen() {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    return screen.bounds;
}

// The button is let go: where the drag ends, or where the mouse is.
Point Release() {
    Point end;
    if (carbon_internal::TakeDragEnd(&end)) return end;
    GetGlobalMouse(&end);
    return end;
}

// A global point in the coordinates of port (null: the current port).
Point LocalIn(GrafPtr port, Point global) {
    // GlobalToLocal works on the current port only, so the wanted port is made current for the
    // conversion and the caller's port is put back afterwards.
    GrafPtr saved;
    GetPort(&saved);
    if (port) SetPort(port);
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

// Takes an int so that sums of coordinates are bounded before they are narrowed to short. If high
// is below low, low wins.
short Clamp(int value, int low, int high) { return short(std::max(low, std::min(value, high))); }

WindowRef CurrentWindow() { return GetWindowFromPort(quickdraw::CurrentPort()); }

// What the window's handlers answer to a size question (height, width);
// false when none answers.
bool AskSize(WindowRef window, UInt32 kind, Point* dimensions) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
        return false;
    // The dimensions are read only after a handler has accepted the event; the event is released
    // whichever way this goes.
    bool answered = SendEventToEventTarget(event, GetWindowEventTarget(window)) == noErr &&
                    GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof *dimensions, nullptr,
                                      dimensions) == noErr;
    ReleaseEvent(event);
    return answered;
}

// The sizes a drag may give the content: within the box (minimum top-left,
// maximum bottom-right) and within what the window's handlers answer for its
// minimum and maximum size; never below one pixel.
Rect SizeLimits(WindowRef window, const Rect* box) {
    // The Rect serves as two sizes here: top and left are the least height and width, bottom and
    // right the greatest.
    Rect limits = box ? *box : Rect{1, 1, 32767, 32767};
    Point size;
    if (AskSize(window, kEventWindowGetMinimumSize, &size)) {
        limits.top = std::max(limits.top, size.v);
        limits.left = std::max(limits.left, size.h);
    }
    if (AskSize(window, kEventWindowGetMaximumSize, &size)) {
        limits.bottom = std::min(limits.bottom, size.v);
        limits.right = std::min(limits.right, size.h);
    }
    limits.top = std::max<short>(limits.top, 1);
    limits.left = std::max<short>(limits.left, 1);
    // When the limits contradict each other the minimum wins: a minimum height of 200 with a
    // maximum of 100 gives exactly 200. This also keeps the range valid for Clamp.
    limits.bottom = std::max(limits.bottom, limits.top);
    limits.right = std::max(limits.right, limits.left);
    return limits;
}

// An alert leaves a third of the free height above it instead of half. In an area from 22 to 768,
// a window 200 high has 546 free, so its top is 204 as an alert and 295 when centred.
Rect Centred(short width, short height, const Rect& within, bool alertPosition) {
    short left = short(within.left + (within.right - within.left - width) / 2);
    int freeHeight = within.bottom - within.top - height;
    short top = short(within.top + (alertPosition ? freeHeight / 3 : freeHeight / 2));
    return Rect{top, left, short(top + height), short(left + width)};
}

} // namespace

namespace carbon_internal {

void SetDragEnd(Point global) { gDragEnd = global; }

Rect UserSizeLimits(WindowRef window) { return SizeLimits(window, nullptr); }

// Finishes the pending drag exactly once: the mouse is moved to its end, the button is released
// and a mouseUp is queued there. With no drag pending it returns false and leaves *global alone,
// which TrackMouseLocation relies on to keep the current mouse position.
bool TakeDragEnd(Point* global) {
    if (!gDragEnd) return false;
    *global = *gDragEnd;
    gDragEnd.reset();
    SetMousePosition(*global);
    SetMouseButton(false);
    // In classic event modifiers a set btnState bit means the button is up, hence the OR for a
    // release.
    PostEventRecord(EventRecord{mouseUp, 0, 0, *global, EventModifiers(CurrentModifiers() | btnState)});
    return true;
}

} // namespace carbon_internal

void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect) {
    Point end;
    // The window is tested first, so a call with a null window leaves the pending drag for a later
    // call.
    if (!window || !carbon_internal::TakeDragEnd(&end)) return;
    Rect limit = boundsRect ? *boundsRect : Screen();
    // This confines the pointer, not the window, whose edges may still pass the limit. The - 1
    // keeps the point inside, as right and bottom are exclusive.
    end.h = Clamp(end.h, limit.left, limit.right - 1);
    end.v = Clamp(end.v, limit.top, limit.bottom - 1);
    // The window moves by as much as the pointer did: with its left at 100, a drag from 120 to 170
    // puts it at 150.
    carbon_internal::MoveWindowFor(window, short(window->bounds.left + end.h - startPt.h),
                                   short(window->bounds.top + end.v - startPt.v), kWindowBoundsChangeUserDrag);
}

Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect) {
    Point end;
    if (!window || !carbon_internal::TakeDragEnd(&end)) return false;
    // c refers to the live bounds, so changed has to be worked out before SizeWindowFor alters
    // them.
    const Rect& c = window->bounds;
    Rect limits = SizeLimits(window, sizeConstraints);
    // The pointer's travel is added to the current size: a content 300 wide, dragged from 400 to
    // 450, becomes 350 before the limits apply.
    int width = Clamp(c.right - c.left + end.h - startPoint.h, limits.left, limits.right);
    int height = Clamp(c.bottom - c.top + end.v - startPoint.v, limits.top, limits.bottom);
    bool changed = width != c.right - c.left || height != c.bottom - c.top;
    if (changed) carbon_internal::SizeWindowFor(window, short(width), short(height), true, kWindowBoundsChangeUserResize);
    // Filled in even when the size stayed the same, but not when no drag was pending.
    if (newContentRect) *newContentRect = window->bounds;
    return changed;
}

long GrowWindow(WindowRef window, Point startPt, const Rect* bBox) {
    Point end;
    if (!window || !carbon_internal::TakeDragEnd(&end)) return 0;
    const Rect& c = window->bounds;
    Rect limits = SizeLimits(window, bBox);
    int width = Clamp(c.right - c.left + end.h - startPt.h, limits.left, limits.right);
    int height = Clamp(c.bottom - c.top + end.v - startPt.v, limits.top, limits.bottom);
    if (width == c.right - c.left && height == c.bottom - c.top) return 0;
    // Only a live-resizing window is sized here; for others the new size is just returned, and
    // applying it is left to the caller.
    if (window->attributes & kWindowLiveResizeAttribute)
        carbon_internal::SizeWindowFor(window, short(width), short(height), true, kWindowBoundsChangeUserResize);
    // Height goes in the high word and width in the low: 400 wide by 300 high gives 300 * 65536 +
    // 400 = 19661200. SizeLimits keeps both between 1 and 32767, so the width cannot spill into
    // the height and a real change is never 0.
    return long((UInt32(height) << 16) | UInt32(width));
}

Boolean TrackGoAway(WindowRef window, Point) {
    if (!window) return false;
    Rect box;
    GetWindowBounds(window, kWindowCloseBoxRgn, &box);
    // Only the place of release counts; the starting point is ignored. Release uses up a pending
    // drag if there is one.
    return In(Release(), box);
}

Boolean TrackBox(WindowRef window, Point, WindowPartCode) {
    if (!window) return false;
    Rect box;
    GetWindowBounds(window, kWindowZoomBoxRgn, &box);
    return In(Release(), box);
}

OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method) {
    if (!window) return errInvalidWindowRef;
    Rect screen = Screen();
    screen.top = short(screen.top + GetMBarHeight());
    Rect structure;
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    short width = short(structure.right - structure.left);
    short height = short(structure.bottom - structure.top);
    // Without a parent window, the methods that use the parent's frame fall back to the screen
    // area below the menu bar.
    Rect parent = screen;
    if (parentWindow) GetWindowBounds(parentWindow, kWindowStructureRgn, &parent);
    Rect placed;
    switch (method) {
    case kWindowCenterOnMainScreen:
    case kWindowCenterOnParentWindowScreen:
        placed = Centred(width, height, screen, false);
        break;
    case kWindowCenterOnParentWindow:
        placed = Centred(width, height, parent, false);
        break;
    case kWindowCascadeOnMainScreen:
    case kWindowCascadeOnParentWindow:
    case kWindowCascadeOnParentWindowScreen: {
        Rect from = (method == kWindowCascadeOnMainScreen || !parentWindow) ? screen : parent;
        // Only the top-left corner is used below, so the zero bottom and right have no effect.
        placed = Rect{short(from.top + kCascadeOffset), short(from.left + kCascadeOffset), 0, 0};
        break;
    }
    case kWindowAlertPositionOnMainScreen:
    case kWindowAlertPositionOnParentWindowScreen:
        placed = Centred(width, height, screen, true);
        break;
    case kWindowAlertPositionOnParentWindow:
        placed = Centred(width, height, parent, true);
        break;
    default:
        return paramErr;
    }
    // Placement is worked out for the whole structure, but MoveWindow takes the content's
    // position. With the structure's top at 100 and the content's at 122, 22 is added.
    short titleBar = short(window->bounds.top - structure.top);
    MoveWindow(window, placed.left, short(placed.top + titleBar), false);
    return noErr;
}

// Every screen, less the menu bar.
RgnHandle GetGrayRgn() {
    // Both regions are made once and reused. The returned handle is shared and rewritten by each
    // call, so callers must neither dispose of it nor expect an earlier result to last.
    static RgnHandle gray = NewRgn();
    static RgnHandle screen = NewRgn();
    Rect desk = Screen();
    desk.top = short(desk.top + GetMBarHeight());
    RectRgn(gray, &desk);
    // Starts after the first device, which is taken to be the screen already added; a union with
    // its full rectangle would bring the menu bar back.
    for (GDHandle device = GetNextDevice(GetDeviceList()); device; device = GetNextDevice(device)) {
        Rect bounds;
        GetDeviceRect(device, &bounds);
        RectRgn(screen, &bounds);
        UnionRgn(gray, screen, gray);
    }
    return gray;
}

// Local points follow the port's origin as SetOrigin last moved it.
void GlobalToLocal(Point* pt) {
    Point shift = quickdraw::CurrentPort()->originShift;
    // With the window's left at 100 and an origin shift of 10, global 150 becomes local 60;
    // LocalToGlobal undoes the same steps. A port that belongs to no window in the order gets the
    // shift alone.
    if (WindowRef w = CurrentWindow()) {
        pt->h = short(pt->h - w->bounds.left);
        pt->v = short(pt->v - w->bounds.top);
    }
    pt->h = short(pt->h + shift.h);
    pt->v = short(pt->v + shift.v);
}

void LocalToGlobal(Point* pt) {
    Point shift = quickdraw::CurrentPort()->originShift;
    if (WindowRef w = CurrentWindow()) {
        pt->h = short(pt->h + w->bounds.left);
        pt->v = short(pt->v + w->bounds.top);
    }
    pt->h = short(pt->h - shift.h);
    pt->v = short(pt->v - shift.v);
}

void GetMouse(Point* mouseLoc) {
    GetGlobalMouse(mouseLoc);
    GlobalToLocal(mouseLoc);
}

Rect* GetWindowPortBounds(WindowRef window, Rect* bounds) {
    if (window && window->port) return GetPortBounds(window->port, bounds);
    *bounds = Rect{0, 0, 0, 0};
    return bounds;
}

// Headless there is nothing to wait for: along a held drag the mouse first
// moves to the drag's end, then the button comes up there; without one the
// button is up already.
OSStatus TrackMouseLocation(GrafPtr port, Point* outPt, MouseTrackingResult* outResult) {
    if (!outPt || !outResult) return paramErr;
    Point global;
    GetGlobalMouse(&global);
    // The drag's end stays pending here, so the next call finds the mouse already there and
    // reports the release. A drag ending where the mouse already is goes straight to the release.
    if (gDragEnd && (gDragEnd->h != global.h || gDragEnd->v != global.v)) {
        global = *gDragEnd;
        carbon_internal::SetMousePosition(global);
        *outResult = kMouseTrackingMouseDragged;
    } else {
        carbon_internal::TakeDragEnd(&global);
        // Takes the mouseUp that TakeDragEnd has just queued, so the event loop does not see it
        // again.
        WaitMouseUp();
        *outResult = kMouseTrackingMouseUp;
    }
    *outPt = LocalIn(port, global);
    return noErr;
}

// Adds a timeout to the two steps of TrackMouseLocation. While the button is held with no drag
// pending, it sleeps for the whole timeout, so 0.5 seconds becomes 500,000,000 nanoseconds, and
// reports a timeout. A negative timeout skips the sleep and ends in the release branch.
OSStatus TrackMouseLocationWithOptions(GrafPtr inPort, UInt32 inOptions, EventTimeout inTimeout, Point* outPt,
                                       UInt32* outModifiers, MouseTrackingResult* outResult) {
    if (!outPt || !outResult) return paramErr;
    Point global;
    GetGlobalMouse(&global);
    if (gDragEnd && (gDragEnd->h != global.h || gDragEnd->v != global.v)) {
        global = *gDragEnd;
        carbon_internal::SetMousePosition(global);
        *outResult = kMouseTrackingMouseDragged;
    } else if (!gDragEnd && StillDown() && inTimeout >= 0) {
        // Nothing can change while the button is held and no input waits.
        CurrentClock().Sleep(std::int64_t(inTimeout * 1e9));
        *outResult = kMouseTrackingTimedOut;
    } else {
        carbon_internal::TakeDragEnd(&global);
        if (!(inOptions & kTrackMouseLocationOptionDontConsumeMouseUp)) WaitMouseUp();
        *outResult = kMouseTrackingMouseUp;
    }
    *outPt = LocalIn(inPort, global);
    if (outModifiers) *outModifiers = carbon_internal::CurrentModifiers();
    return noErr;
}
