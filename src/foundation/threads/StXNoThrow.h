// Marks code that must not throw (destructors): its yield points neither
// deliver a pending kill nor run the main thread's requests; both wait for
// the next yield point outside.
#pragma once

#include "src/foundation/threads/LXThread.h"

class StXNoThrow {
public:
    StXNoThrow() : fThread(LXThread::GetCurrentThread()) {
        if (fThread) ++fThread->fNoThrowDepth;
    }
    ~StXNoThrow() {
        // The thread may have ended inside the scope; then it is gone.
        if (fThread && LXThread::GetCurrentThread() == fThread) --fThread->fNoThrowDepth;
    }
    StXNoThrow(const StXNoThrow&) = delete;
    StXNoThrow& operator=(const StXNoThrow&) = delete;

private:
    LXThread* fThread;
};
