#include "src/foundation/threads/LXMutex.h"

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXCritical.h"

// A kill pending on the caller is delivered before anything is taken, so a
// killed thread never leaves holding a mutex it was not told it had.
bool LXMutex::Lock(const LXTimeStamp& deadline) {
    StXCritical critical;
    LXLowThreadRef self = LXLowThreadRef::Self();
    if (fOwner == self) {
        ++fCount;
        return true;
    }
    LXThread::PrimitiveYieldOnError();
    if (!fOwner.IsNull() && !deadline.IsNever()) {
        do {
            LXThread::SetPrimWaitStateAndWaitAroundCritical(fCondition, deadline);
        } while (!fOwner.IsNull() && !deadline.HasPassed());
    }
    if (!fOwner.IsNull()) return false;
    fOwner = self;
    fCount = 1;
    return true;
}

void LXMutex::Unlock() {
    StXCritical critical;
    if (!(fOwner == LXLowThreadRef::Self()) || fCount <= 0) return;
    if (--fCount == 0) {
        fOwner = LXLowThreadRef::None();
        fCondition.Signal();
    }
}
