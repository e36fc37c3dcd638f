#include "carbon/events/EventDispatcher.h"

#include "carbon/hiview/HIView.h"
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
    gLast.count = near && soon ? gLast.count + 1 : 1;
    gLast.when = record.when;
    gLast.where = record.where;
    return gLast.count;
}

} // namespace

EventTargetRef GetEventDispatcherTarget() { return &gDispatcherTarget; }

namespace carbon_internal {

bool PassDispatcherEvent(const EventRecord& record) {
    if (record.what != mouseDown) return true;
    UInt32 clicks = CountClick(record);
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
