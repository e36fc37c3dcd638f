// The Carbon events the Window Manager sends windows: bounds changes as they
// happen, update and activation as the event loop reaches them, constrain when
// the screens change; and a window's standard handler.
#include "carbon/windows/WindowEvents.h"

#include "carbon/controls/Controls.h"
#include "carbon/events/Events.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

#include <vector>

namespace {

bool SamePlace(const Rect& a, const Rect& b) { return a.top == b.top && a.left == b.left; }

bool SameSize(const Rect& a, const Rect& b) {
    return a.bottom - a.top == b.bottom - b.top && a.right - a.left == b.right - b.left;
}

bool HasSomethingToRedraw(WindowRef w) { return w->port && w->updateRgn && !EmptyRgn(w->updateRgn); }

// The answer of the window's handlers; eventNotHandledErr when none took it.
OSStatus SendWindowEvent(WindowRef w, UInt32 kind) {
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), kEventAttributeNone, &event);
    if (status != noErr) return status;
    status = SendEventToEventTarget(event, GetWindowEventTarget(w));
    ReleaseEvent(event);
    return status;
}

// The standard drawing of an update: what is invalid, through draw content,
// with the window's port current.
OSStatus StandardUpdate(WindowRef w) {
    if (!HasSomethingToRedraw(w)) return noErr;
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(w);
    BeginUpdate(w);
    SendWindowEvent(w, kEventWindowDrawContent);
    EndUpdate(w);
    SetPort(saved);
    return noErr;
}

} // namespace

namespace carbon_internal {

void SendBoundsChanged(WindowRef w, const Rect& previous, UInt32 cause) {
    const Rect current = w->bounds;
    UInt32 attributes = cause;
    if (!SameSize(previous, current)) attributes |= kWindowBoundsChangeSizeChanged;
    if (!SamePlace(previous, current)) attributes |= kWindowBoundsChangeOriginChanged;
    if (!(attributes & (kWindowBoundsChangeSizeChanged | kWindowBoundsChangeOriginChanged))) return;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kEventWindowBoundsChanged, GetCurrentEventTime(), kEventAttributeNone,
                    &event) != noErr)
        return;
    SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
    SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof previous, &previous);
    SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof current, &current);
    SendEventToEventTarget(event, &w->target);
    ReleaseEvent(event);
}

// A handler may have disposed of the window: the record then names none.
bool PassWindowEvent(const EventRecord& record) {
    if (record.what != updateEvt && record.what != activateEvt) return true;
    WindowRef w = GetWindowFromEventMessage(record.message);
    if (!w) return false;
    if (record.what == updateEvt) {
        OSStatus status = SendWindowEvent(w, kEventWindowUpdate);
        if (status == noErr || GetWindowFromEventMessage(record.message) != w) return false;
        return !w->port || HasSomethingToRedraw(w);
    }
    bool activating = (record.modifiers & activeFlag) != 0;
    if (activating != bool(IsWindowActive(w))) return false;
    OSStatus status = SendWindowEvent(w, activating ? kEventWindowActivated : kEventWindowDeactivated);
    return status != noErr && GetWindowFromEventMessage(record.message) == w;
}

void SendConstrainToEveryWindow() {
    // A handler may move windows in the order: the list is taken first, and a
    // window disposed of meanwhile is passed over.
    std::vector<WindowRef> windows = WindowOrder();
    for (WindowRef w : windows)
        if (IsValidWindowPtr(w)) SendWindowEvent(w, kEventWindowConstrain);
}

OSStatus WindowBasicHandler(WindowRef w, EventRef event) {
    if (GetEventClass(event) != kEventClassWindow) return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventWindowCollapse:
        return CollapseWindow(w, true);
    case kEventWindowCollapseAll: {
        // Collapsing changes the order's visibility, not its members.
        std::vector<WindowRef> windows = WindowOrder();
        for (WindowRef each : windows)
            if (each->visible && (each->attributes & kWindowCollapseBoxAttribute)) CollapseWindow(each, true);
        return noErr;
    }
    default:
        return eventNotHandledErr;
    }
}

OSStatus WindowStandardHandler(WindowRef w, EventRef event) {
    if (GetEventClass(event) != kEventClassWindow) return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventWindowClose:
        DisposeWindow(w);
        return noErr;
    case kEventWindowUpdate:
        return StandardUpdate(w);
    case kEventWindowActivated:
    case kEventWindowDeactivated:
        // The views of an inactive window draw dimmed; the classic activate
        // event still goes to the program afterwards.
        if (HIViewRef root = HIViewGetRoot(w)) {
            if (GetEventKind(event) == kEventWindowActivated)
                ActivateControl(root);
            else
                DeactivateControl(root);
        }
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

} // namespace carbon_internal
