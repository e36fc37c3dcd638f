// A window's port and its update region: invalidating posts one update event
// for the window while none is queued; BeginUpdate draws only what is invalid.
#include "carbon/events/EventQueue.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/WindowViews.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

namespace {

void PostUpdateIfNeeded(WindowRef w) {
    if (!w->visible || EmptyRgn(w->updateRgn) || (w->attributes & kWindowNoUpdatesAttribute)) return;
    UInt32 message = GetWindowEventMessage(w);
    if (carbon_internal::IsEventQueued(updateEvt, message)) return;
    Point mouse;
    GetGlobalMouse(&mouse);
    carbon_internal::PostEventRecord(EventRecord{updateEvt, message, 0, mouse, carbon_internal::CurrentModifiers()});
}

bool HasPort(WindowRef w) { return w && w->port && w->updateRgn; }

} // namespace

CGrafPtr GetWindowPort(WindowRef window) { return window ? window->port : nullptr; }

void SetPortWindowPort(WindowRef window) {
    if (window && window->port) SetPort(window->port);
}

WindowRef GetWindowFromPort(CGrafPtr port) {
    if (!port) return nullptr;
    for (WindowRef w : carbon_internal::WindowOrder())
        if (w->port == port) return w;
    return nullptr;
}

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds) {
    if (!HasPort(window)) return errInvalidWindowRef;
    if (!bounds) return paramErr;
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, bounds);
    OSStatus status = InvalWindowRgn(window, rgn);
    DisposeRgn(rgn);
    return status;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region) {
    if (!HasPort(window)) return errInvalidWindowRef;
    if (!region) return paramErr;
    // The update region is in window coordinates, whatever the port's origin.
    Rect port;
    GetPortBounds(window->port, &port);
    OffsetRect(&port, short(-port.left), short(-port.top));
    RgnHandle inside = NewRgn();
    RectRgn(inside, &port);
    SectRgn(region, inside, inside);
    // A compositing window draws what its views mark, never an update
    // region: the area goes to the views, whose root shares the port's
    // coordinates, and the next view pass draws it.
    if (carbon_internal::IsCompositing(window)) {
        WindowViews& views = carbon_internal::MakeWindowViews(window);
        UnionRgn(views.dirty, inside, views.dirty);
    } else {
        UnionRgn(window->updateRgn, inside, window->updateRgn);
        PostUpdateIfNeeded(window);
    }
    DisposeRgn(inside);
    return noErr;
}

OSStatus ValidWindowRect(WindowRef window, const Rect* bounds) {
    if (!HasPort(window)) return errInvalidWindowRef;
    if (!bounds) return paramErr;
    pixman_region32_t valid;
    pixman_region32_init_rect(&valid, bounds->left, bounds->top, unsigned(std::max(0, bounds->right - bounds->left)),
                              unsigned(std::max(0, bounds->bottom - bounds->top)));
    pixman_region32_subtract(&window->updateRgn->region, &window->updateRgn->region, &valid);
    if (WindowViews* views = carbon_internal::FindWindowViews(window); views && views->dirty)
        pixman_region32_subtract(&views->dirty->region, &views->dirty->region, &valid);
    pixman_region32_fini(&valid);
    if (EmptyRgn(window->updateRgn))
        carbon_internal::RemoveQueuedEvents(updateEvt, GetWindowEventMessage(window));
    return noErr;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn) {
    if (!window) return errInvalidWindowRef;
    if (!ioWinRgn) return paramErr;
    if (inRegionCode == kWindowUpdateRgn) {
        if (!HasPort(window)) return errInvalidWindowRef;
        CopyRgn(window->updateRgn, ioWinRgn);
        OffsetRgn(ioWinRgn, window->bounds.left, window->bounds.top);
        return noErr;
    }
    Rect r;
    OSStatus status = GetWindowBounds(window, inRegionCode, &r);
    if (status == noErr) RectRgn(ioWinRgn, &r);
    return status;
}

// The visible region is kept in local coordinates, which SetOrigin moves; the
// saved one is kept with the port's top-left at 0,0, like the update region,
// so that EndUpdate gives it back right whatever origin the drawing left.
void BeginUpdate(WindowRef window) {
    if (!HasPort(window) || window->savedVis) return;
    Rect port;
    GetPortBounds(window->port, &port);
    window->savedVis = NewRgn();
    GetPortVisibleRegion(window->port, window->savedVis);
    OffsetRgn(window->savedVis, short(-port.left), short(-port.top));
    RgnHandle vis = NewRgn();
    SectRgn(window->savedVis, window->updateRgn, vis);
    OffsetRgn(vis, port.left, port.top);
    SetPortVisibleRegion(window->port, vis);
    DisposeRgn(vis);
    SetEmptyRgn(window->updateRgn);
    carbon_internal::RemoveQueuedEvents(updateEvt, GetWindowEventMessage(window));
}

void EndUpdate(WindowRef window) {
    if (!HasPort(window) || !window->savedVis) return;
    Rect port;
    GetPortBounds(window->port, &port);
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) {
        RgnHandle drawn = NewRgn();
        GetPortVisibleRegion(window->port, drawn);
        OffsetRgn(drawn, short(-port.left), short(-port.top));
        Rect area;
        GetRegionBounds(drawn, &area);
        DisposeRgn(drawn);
        o->WindowAreaDrawn(window, area);
    }
    OffsetRgn(window->savedVis, port.left, port.top);
    SetPortVisibleRegion(window->port, window->savedVis);
    DisposeRgn(window->savedVis);
    window->savedVis = nullptr;
}
