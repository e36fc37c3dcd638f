#include "src/foundation/threads/LXSemaphore.h"

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXCritical.h"

// A kill pending on the caller is delivered before the count is taken, so
// no signal is lost to a thread that is going away.
OSStatus LXSemaphore::Wait(const LXTimeStamp& deadline) {
    StXCritical critical;
    LXThread::PrimitiveYieldOnError();
    if (fCount <= 0 && !deadline.IsNever()) {
        do {
            LXThread::SetPrimWaitStateAndWaitAroundCritical(fCondition, deadline);
        } while (fCount <= 0 && !deadline.HasPassed());
    }
    if (fCount <= 0) return kTimeoutErr;
    --fCount;
    return noErr;
}

void LXSemaphore::Signal() {
    StXCritical critical;
    ++fCount;
    fCondition.Signal();
}
