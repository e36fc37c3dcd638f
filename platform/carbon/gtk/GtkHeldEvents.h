// A wait of the presenter's own for the user (a pop-up menu, a file
// chooser): a script's events stay unread while it lasts, since the
// program's handlers must not run inside it, and Interrupted says when it
// must end unanswered so that the program can serve them: an event waits,
// or a signal ends the program. Main thread only.
#pragma once

class GtkHeldEvents {
public:
    GtkHeldEvents();
    ~GtkHeldEvents();
    GtkHeldEvents(const GtkHeldEvents&) = delete;
    GtkHeldEvents& operator=(const GtkHeldEvents&) = delete;

    static bool Interrupted();
};
