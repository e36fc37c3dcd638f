/*
 * Counts mouse-downs in a row and offers each one to Carbon handlers before the program reads it.
 * PassDispatcherEvent lets every other kind of event through, counts the click, then tries the
 * window under it and, if that leaves it, the dispatcher target's own handlers. Both offers are
 * sent with kEventTargetDontPropagate, so an unhandled click is not carried up to the
 * application's target. The last click in gLast is shared state: CountClick writes it and
 * ClickCountAt only reads it.
 */
#include "carbon/events/EventDispatcher.h"

#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowRecord.h"

#include <cstdlib>

namespace {

constexpr short kDoubleClickSlop = 4;

// Of the application's kind, whose standard handler leaves mouse events
// alone, and with no parent: what its handlers leave goes back to the loop.
OpaqueEventTargetRef gDispatcherTarget{OpaqueEventTargetRef::Kind::application};

struct LastClick {
    UInt32 when = 0;
    Point where{};
    UInt32 count = 0;
};

LastClick gLast;

UInt32 CountClick(const EventRecord& record) {
    bool near = std::abs(record.where.h - gLast.where.h) <= kDoubleClickSlop &&
                std::abs(record.where.v - gLast.where.v) <= kDoubleClickSlop;
    bool soon = gLast.count > 0 && record.when - gLast.when <= GetDblTime();
    // Each click is measured from the one before, not from the first of the row. Quick clicks at h
    // 100, 103 and 107 are 3 and 4 pixels apart and count 1, 2, 3; a next one at 112 is 5 away and
    // counts 1 again.
    gLast.count = near && soon ? gLast.count + 1 : 1;
    gLast.when = record.when;
    gLast.where = record.where;
    return gLast.count;
}

// The window under a click hears it first, with the place in its content
// ('wmou'); a handler there that answers noErr takes it.
bool TakenByWindow(const EventRecord& record, UInt32 clicks) {
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(record.where, &window);
    if (!window || part == inDesk || part == inMenuBar) return false;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone, &event) !=
        noErr)
        return false;
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    // From global to content coordinates: a click at h 150 in content whose left edge is at 100
    // gives 50.
    HIPoint inWindow = CGPointMake(record.where.h - content.left, record.where.v - content.top);
    UInt32 modifiers = record.modifiers;
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof record.where, &record.where);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    OSStatus status = SendEventToEventTargetWithOptions(event, GetWindowEventTarget(window), kEventTargetDontPropagate);
    ReleaseEvent(event);
    return status == noErr;
}

} // namespace

EventTargetRef GetEventDispatcherTarget() { return &gDispatcherTarget; }

namespace carbon_internal {

// Time plays no part here, only distance.
UInt32 ClickCountAt(Point global) {
    const bool near = std::abs(global.h - gLast.where.h) <= kDoubleClickSlop &&
                      std::abs(global.v - gLast.where.v) <= kDoubleClickSlop;
    return gLast.count > 0 && near ? gLast.count : 1;
}

bool PassDispatcherEvent(const EventRecord& record) {
    if (record.what != mouseDown) return true;
    // Counted before a handler can take the click, so the second click of a pair still counts 2
    // when the first was taken.
    UInt32 clicks = CountClick(record);
    if (TakenByWindow(record, clicks)) return false;
    if (gDispatcherTarget.handlers.empty()) return true;
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), kEventAttributeNone, &event) !=
        noErr)
        return true;
    UInt32 modifiers = record.modifiers;
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof record.where, &record.where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    OSStatus status = SendEventToEventTargetWithOptions(event, &gDispatcherTarget, kEventTargetDontPropagate);
    ReleaseEvent(event);
    return status != noErr;
}

} // namespace carbon_internal
