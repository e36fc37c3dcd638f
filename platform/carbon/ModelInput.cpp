#include "carbon/ModelInput.h"

#include "carbon/events/CarbonEvents.h"
#include "carbon/events/EventQueue.h"
#include "carbon/windows/WindowOrder.h"

#include "base/MacErrors.h"

namespace {

void PostMouse(EventKind what, Point global, EventModifiers modifiers) {
    carbon_internal::SetMousePosition(global);
    carbon_internal::SetMouseButton(what == mouseDown);
    EventModifiers buttonUp = what == mouseDown ? 0 : btnState;
    carbon_internal::PostEventRecord(EventRecord{what, 0, 0, global, EventModifiers(modifiers | buttonUp)});
}

} // namespace

void ModelInput::MoveMouse(Point global) { carbon_internal::SetMousePosition(global); }

void ModelInput::MouseDown(Point global, EventModifiers modifiers) { PostMouse(mouseDown, global, modifiers); }

void ModelInput::MouseUp(Point global, EventModifiers modifiers) { PostMouse(mouseUp, global, modifiers); }

void ModelInput::Drag(Point from, Point to, EventModifiers modifiers) {
    MouseDown(from, modifiers);
    carbon_internal::SetDragEnd(to);
}

OSStatus ModelInput::SetApplicationActive(bool active) {
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassApplication, active ? kEventAppActivated : kEventAppDeactivated,
                                  GetCurrentEventTime(), kEventAttributeNone, &event);
    if (status != noErr) return status;
    status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}
