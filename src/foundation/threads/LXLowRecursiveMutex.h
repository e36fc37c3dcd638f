// A recursive lock over one POSIX mutex that knows its owner and depth, so a
// wait can release every level at once and restore them afterwards. The
// thread library's critical lock is one of these.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXLowMutex.h"
#include "src/foundation/threads/LXLowThreadRef.h"

#include <atomic>

class LXLowRecursiveMutex {
public:
    OSStatus Lock();
    // -50 unless the caller owns the lock.
    OSStatus Unlock();
    // The caller's depth, or -50 when it does not own the lock.
    SInt32 Count() const;
    // Waits on the condition with every level released; -50 unless the caller
    // owns the lock.
    OSStatus Wait(LXLowCondition& condition, const LXTimeStamp& deadline);

    // Releases every level the caller holds and answers how many there were
    // (0 when it held none); Reacquire takes that many again.
    SInt32 ReleaseAll();
    void Reacquire(SInt32 depth);

private:
    bool OwnedByCaller() const;

    LXLowMutex fMutex;
    // A per-thread token of the owner, null when free. Read without the mutex
    // by threads asking whether they own it: a thread clears its token before
    // it lets go, so it can only ever find its own token there while it holds
    // the lock.
    std::atomic<const void*> fOwner{nullptr};
    SInt32 fCount = 0;
};
