// Runs its scope in one group: pushes the group on the calling thread's group
// stack and pops it at scope end. Does nothing outside the library's threads.
#pragma once

#include "src/foundation/threads/LXThread.h"

class StXGroupLevel {
public:
    explicit StXGroupLevel(LXThread::Group::Code code);
    ~StXGroupLevel();
    StXGroupLevel(const StXGroupLevel&) = delete;
    StXGroupLevel& operator=(const StXGroupLevel&) = delete;

private:
    bool fPushed = false;
};
