// A stage's thread leaves the library's set of threads by itself, a little
// after its stage is deleted or its pass cleaned up; a fixture that made
// stages waits for that, so that the next case starts with the main thread
// alone.
#pragma once

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"

inline SInt32 LiveThreads() {
    return LXThread::sGlo->allThreads->GetCount();
}

// True when only the main thread is left within about two seconds.
inline bool WaitForStageThreadsToEnd() {
    // Threads that ended are joined at the main thread's next yields.
    for (int i = 0; i < 2000 && LiveThreads() > 1; ++i)
        LXThreadSleep(1);
    LXThreadYield();
    return LiveThreads() == 1;
}
