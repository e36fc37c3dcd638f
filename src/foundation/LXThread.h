// Every thread of the program: the main thread and the workers. The threads
// are preemptive, but each belongs to a group and the exclusive groups admit
// one thread at a time, so worker code at task level runs only while the main
// thread has yielded. One recursive critical lock guards all library state.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/LXTimeStamp.h"

class LXThread {
public:
    // Exception hooks of LException: while an LException lives on a library
    // thread, that thread keeps the task level. On threads the library does
    // not know they do nothing.
    static void AmConstructingLException();
    static void AmDestructingLException();
    static void WillThrowLException();
};

// C entry points: each acts on the calling thread.
OSStatus LXThreadSleep(int milliseconds);
OSStatus LXThreadResetLException();
