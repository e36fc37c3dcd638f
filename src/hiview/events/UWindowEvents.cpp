/*
 * Watches mouse-downs at the event dispatcher and turns a double click in a title bar into a
 * collapse event, sent to the window through SendWindowEvent. The hook claims the click only once
 * every test has passed; otherwise it answers that the event was not handled, and normal dispatch
 * goes on.
 */
#include "src/hiview/events/UWindowEvents.h"

#include "carbon/events/EventDispatcher.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"

namespace {

bool sHookInstalled = false;

} // namespace

OSStatus UWindowEvents::InstallTitleBarHooks() {
    if (sHookInstalled) return noErr;
    // Being static, the callback is made on the first call and reused if a failed install is tried
    // again.
    static EventHandlerUPP hook = NewEventHandlerUPP(&UWindowEvents::TitleBarHook);
    static const EventTypeSpec kMouseDown{kEventClassMouse, kEventMouseDown};
    // The dispatcher target sees events before they are routed to a window, so one handler serves
    // the whole application.
    OSStatus status = InstallEventHandler(GetEventDispatcherTarget(), hook, 1, &kMouseDown, nullptr, nullptr);
    sHookInstalled = status == noErr;
    return status;
}

OSStatus UWindowEvents::TitleBarHook(EventHandlerCallRef, EventRef event, void*) {
    UInt32 clicks = 0, modifiers = 0;
    Point mouse{};
    // Only a count of exactly 2 goes on, so a third quick click does not send another collapse.
    if (GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clicks, nullptr, &clicks) !=
            noErr ||
        clicks != 2)
        return eventNotHandledErr;
    if (GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof mouse, nullptr, &mouse) !=
            noErr ||
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr,
                          &modifiers) != noErr)
        return eventNotHandledErr;
    WindowRef window = nullptr;
    if (FindWindow(mouse, &window) != inDrag || !window) return eventNotHandledErr;
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    // Attributes start at 0, so a window whose attributes could not be read counts as having no
    // collapse box and is left alone.
    if (!(attributes & kWindowCollapseBoxAttribute)) return eventNotHandledErr;
    UInt32 kind = (modifiers & optionKey) ? kEventWindowCollapseAll : kEventWindowCollapse;
    SendWindowEvent(window, kind, 0, &mouse, modifiers, 0);
    // Claims the mouse-down, which keeps it from also starting a drag of the window.
    return noErr;
}

OSStatus UWindowEvents::SendWindowEvent(WindowRef window, UInt32 kind, EventTime eventTime, const Point* mouse,
                                        UInt32 modifiers, OptionBits sendOptions) {
    if (eventTime == 0) eventTime = GetCurrentEventTime();
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kind, eventTime, kEventAttributeNone, &event) != noErr) return 0;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    if (mouse) SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof *mouse, mouse);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTargetWithOptions(event, GetWindowEventTarget(window), sendOptions);
    // Drops the reference CreateEvent gave us; whoever needs the event after the send must have
    // retained it.
    ReleaseEvent(event);
    return 0;
}
