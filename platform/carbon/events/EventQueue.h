// The parts of the event queue that the window model, the event loop and the
// presenters share: events posted whole (a window's activate and update
// events, injected clicks with their place and modifiers), the mouse, and
// waking the loop. Not for the system's own code.
#pragma once

#include "carbon/events/Events.h"

namespace carbon_internal {

// Queues the record as it is, stamped with the time only.
void PostEventRecord(const EventRecord& event);
void SetMousePosition(Point globalMouse);
void SetMouseButton(bool down);
// What GetDblTime answers from now on.
void SetDoubleClickTime(UInt32 ticks);
bool IsEventQueued(EventKind kind, UInt32 message);
void RemoveQueuedEvents(EventKind kind, UInt32 message);
// The keyboard's modifiers with the button up.
EventModifiers CurrentModifiers();
// Where high-level events wait (the Apple Event Manager's queue): asked when
// the queue holds no event of a mask that takes high-level events. It fills
// the record and answers true, and takes the event when remove is true.
// Called on the thread that reads events, without the queue's lock.
using HighLevelEventSource = bool (*)(EventRecord* event, bool remove);
void SetHighLevelEventSource(HighLevelEventSource source);
// Makes the event loop look at its queue again; any thread.
void WakeEventLoop();
// With a display, on the loop's thread: one pass of the main context
// without waiting, so that the desktop's input reaches the queue and its
// windows paint. Loops that wait without the event loop (a modal sheet's)
// reach the user this way; headless it does nothing.
void LetDisplayIn();
// With a display, on the loop's thread: what the views drew since the loop
// last passed goes to the screen, then one pass as LetDisplayIn. A loop
// that follows a held mouse shows its feedback this way; headless it does
// nothing.
void ShowDrawingNow();
// Ends the event loop's present (or next) wait with a null event; any thread.
void EndEventLoopWait();

} // namespace carbon_internal
