// The signals that ask a program to end (SIGTERM, SIGINT) become a quit event
// the program sends itself, so that it ends the way a script's quit ends it:
// through its event loop on the main thread, its windows asked to close and
// its own clean-up run. The signals are noted by a source on GLib's default
// main context, which WaitNextEvent iterates; nothing runs in the signal
// handler itself.
//
// A program that must end on a signal whatever it is doing sets a handler
// instead: it runs on the main thread at the loop's next turn (nested loops
// included), and from the first signal on the process ends by itself when it
// has not ended within the grace period, or at once on a second signal.
#pragma once

class QuitSignals {
public:
    using Handler = void (*)(int signal);
    static constexpr unsigned kGraceSeconds = 30;

    // Installing twice changes nothing. While installed, the signals no longer
    // end the process by themselves.
    static void Install();
    // Gives the signals back to the system's default handling.
    static void Remove();
    static bool IsInstalled();
    // Null goes back to the quit event, and stops a running grace period.
    static void SetHandler(Handler handler);
    // A signal went to the handler: the program is ending, and a modal loop
    // of the platform that waits for a user ends as cancelled.
    static bool Ending();
};
