// Holds the thread library's critical lock for its lifetime.
#pragma once

#include "src/foundation/threads/LXThread.h"

class StXCritical {
public:
    StXCritical() { LXThread::EnterCritical(); }
    // A kill thrown from a wait inside the scope has already released the
    // lock; the release here then does nothing.
    ~StXCritical() { LXThread::ExitCritical(); }
    StXCritical(const StXCritical&) = delete;
    StXCritical& operator=(const StXCritical&) = delete;
};
