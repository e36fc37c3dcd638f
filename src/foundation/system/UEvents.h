// The keyboard as the program asks about it (modifier keys, keys held down,
// the Command-period cancel gesture) and waiting without holding up the other
// threads.
#pragma once

#include "base/MacTypes.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/Events.h"

class UEvents {
public:
    // True when the event queue holds a user cancel; the key-down events are
    // then flushed.
    static Boolean AbortInQueue();
    // The same test, leaving the queue as it is.
    static Boolean AbortInQueueNoFlush();
    // True for a key-down or auto-key event of Command-period in the current
    // keyboard layout; false when there is no layout.
    static Boolean IsCancelEvent(const EventRecord* event);

    // Sleeps the calling thread ticks / 60 seconds while the other threads
    // run; returns at once unless 0 < ticks < 216000 (one hour).
    static void Wait(long ticks);
    // Waits until TickCount() reaches tick; returns at once when it has.
    static void WaitUntil(unsigned long tick);

    // Whether the key of that virtual key code is held down now. Command,
    // Shift, Option and Control are answered from the modifier keys, the
    // others from the keyboard map. The event is not consulted.
    static Boolean KeyIsDown(short keyCode, EventRef event = nullptr);
    // From the event's modifiers when an event is given, else the current ones.
    static Boolean CommandKeyIsDown(EventRef event = nullptr);
    static Boolean ShiftKeyIsDown(EventRef event = nullptr);
    static Boolean OptionKeyIsDown(EventRef event = nullptr);
    static Boolean ControlKeyIsDown(EventRef event = nullptr);

    // The event's key modifiers parameter; 0 when it has none.
    static UInt32 GetKeyModifiersFromCarbonEvent(EventRef event);
    static UInt32 GetCurrentOrEventKeyModifiers(EventRef event);
};

// As UEvents::AbortInQueue.
Boolean AbortInQueue();
// As UEvents::IsCancelEvent, except that a missing keyboard layout raises the
// Resource Manager's error (-192 when it has none).
Boolean IsCancelEvent(const EventRecord* event);
// Always from the keyboard map, modifier keys included.
Boolean KeyIsDown(short keyCode);
