// The signals that ask a program to end (SIGTERM, SIGINT) become a quit event
// the program sends itself, so that it ends the way a script's quit ends it:
// through its event loop on the main thread, its windows asked to close and
// its own clean-up run. The signals are noted by a source on GLib's default
// main context, which WaitNextEvent iterates; nothing runs in the signal
// handler itself.
#pragma once

class QuitSignals {
public:
    // Installing twice changes nothing. While installed, the signals no longer
    // end the process by themselves.
    static void Install();
    // Gives the signals back to the system's default handling.
    static void Remove();
    static bool IsInstalled();
};
