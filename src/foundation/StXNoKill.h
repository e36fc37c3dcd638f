// Marks code that must not throw (destructors of scopes): a kill that reaches
// a yield point inside it stays pending until the next yield point outside.
#pragma once

#include "src/foundation/LXThread.h"

class StXNoKill {
public:
    StXNoKill() : fThread(LXThread::GetCurrentThread()) {
        if (fThread)
            ++fThread->fNoKillDepth;
    }
    ~StXNoKill() {
        // The thread may have ended inside the scope; then it is gone.
        if (fThread && LXThread::GetCurrentThread() == fThread)
            --fThread->fNoKillDepth;
    }
    StXNoKill(const StXNoKill&) = delete;
    StXNoKill& operator=(const StXNoKill&) = delete;

private:
    LXThread* fThread;
};
