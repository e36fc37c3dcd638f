/*
 * Counts nested locking on top of one plain mutex: the first Lock takes fMutex, further ones by
 * the same thread only raise fCount, and the Unlock that brings it to 0 lets go. fCount is touched
 * only by a thread that owns the lock. Each full release clears the count and owner before the
 * mutex goes.
 */
#include "src/foundation/threads/LXLowRecursiveMutex.h"

#include "base/MacErrors.h"

namespace {
// Its address, not its value, identifies a thread, since each thread has its own copy.
thread_local char tOwnerToken;
}

bool LXLowRecursiveMutex::OwnedByCaller() const {
    return fOwner.load(std::memory_order_relaxed) == &tOwnerToken;
}

OSStatus LXLowRecursiveMutex::Lock() {
    if (OwnedByCaller()) {
        ++fCount;
        return noErr;
    }
    fMutex.Lock();
    fOwner.store(&tOwnerToken, std::memory_order_relaxed);
    fCount = 1;
    return noErr;
}

OSStatus LXLowRecursiveMutex::Unlock() {
    if (!OwnedByCaller() || fCount <= 0) return paramErr;
    if (--fCount == 0) {
        fOwner.store(nullptr, std::memory_order_relaxed);
        fMutex.Unlock();
    }
    return noErr;
}

SInt32 LXLowRecursiveMutex::Count() const {
    return OwnedByCaller() ? fCount : paramErr;
}

OSStatus LXLowRecursiveMutex::Wait(LXLowCondition& condition, const LXTimeStamp& deadline) {
    if (!OwnedByCaller()) return paramErr;
    // The depth is kept on this thread's stack across the wait: at depth 3, fCount goes 3, 0, 3.
    SInt32 depth = fCount;
    fCount = 0;
    fOwner.store(nullptr, std::memory_order_relaxed);
    condition.Wait(fMutex, deadline);
    fOwner.store(&tOwnerToken, std::memory_order_relaxed);
    fCount = depth;
    return noErr;
}

SInt32 LXLowRecursiveMutex::ReleaseAll() {
    if (!OwnedByCaller()) return 0;
    SInt32 depth = fCount;
    fCount = 0;
    fOwner.store(nullptr, std::memory_order_relaxed);
    fMutex.Unlock();
    return depth;
}

void LXLowRecursiveMutex::Reacquire(SInt32 depth) {
    if (depth <= 0) return;
    Lock();
    fCount = depth;
}
