// Window behaviour for the whole application: a double click on a window's
// title bar collapses the window (Option-double-click every window), and
// synthetic window events for code that must make a window act as if the
// user had.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"

class UWindowEvents {
public:
    // Once for the process; a failed install can be tried again.
    static OSStatus InstallTitleBarHooks();
    // A window event of the kind sent to the window's target with the
    // options: the window as its direct object, the mouse's global place
    // when given and the modifiers. An event time of 0 is now. Always 0.
    static OSStatus SendWindowEvent(WindowRef window, UInt32 kind, EventTime eventTime, const Point* mouse,
                                    UInt32 modifiers, OptionBits sendOptions);

private:
    static OSStatus TitleBarHook(EventHandlerCallRef callRef, EventRef event, void* data);
};
