// What the program does with an event that arrives while a system modal
// dialog (a file dialog) is up.
#pragma once

struct EventRecord;

class UModalAlerts {
public:
    // Null, update, disk, activate, operating-system and high-level events
    // go to the switchboard, so that the windows behind the dialog redraw
    // and idle work goes on; mouse and keyboard events belong to the
    // dialog and are not passed on. The current port survives.
    static void ProcessModalEvent(EventRecord& event);
};
