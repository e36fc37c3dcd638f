// The thread library's own state, made by LXThread::Init and guarded by its
// critical lock.
#pragma once

#include "src/foundation/threads/LXLowRecursiveMutex.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/TXSpecific.h"

struct LXThread::Globals {
    SInt32 nextID = kFirstWorkerID;
    TXSpecific<LXThread> currentThread;
    LXLowRecursiveMutex critical;
    Group groups[Group::kLastGroup + 1];
    LXThread* mainThread = nullptr;
    // Every live thread; also the head of the ring of thread sets.
    LXThreadSet* allThreads = nullptr;
    // Live threads by ID (bucket = ID mod 1009), chained through fHashChain.
    LXThread* buckets[kIDBuckets] = {};
};
