// The event dispatcher target: the event loop offers it each mouse-down before
// the program reads the click, as the mouse-down Carbon event ('mous' 1) with
// the global place of the mouse (kEventParamMouseLocation, typeQDPoint), the
// modifiers (kEventParamKeyModifiers, typeUInt32) and the click count
// (kEventParamClickCount, typeUInt32). A click within the double-click time
// (GetDblTime) of the one before and within 4 pixels of it counts one more;
// any other click counts 1. A handler that answers noErr takes the click: the
// program never sees it. Before that, a click on a window goes as the same
// event, with the place in the window's content too
// (kEventParamWindowMouseLocation, typeHIPoint), to the window's own
// handlers (not further), and noErr there takes it as well. Only clicks the model receives come here; under a
// desktop window manager the title bars are the manager's and their clicks
// never arrive. Main thread only.
#pragma once

#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"

EventTargetRef GetEventDispatcherTarget();

namespace carbon_internal {
// For the event loop: false when a handler took the record's click.
bool PassDispatcherEvent(const EventRecord& record);
// The clicks in a row that the last mouse-down made when it was near that
// global point; 1 for a point elsewhere. Clicks handed on to views keep it.
UInt32 ClickCountAt(Point global);
} // namespace carbon_internal
