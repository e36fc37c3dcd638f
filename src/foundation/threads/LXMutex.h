// A recursive mutex of the thread library. A thread that waits for it gives up
// its group turn meanwhile, so waiting never blocks the rest of its group.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXLowThreadRef.h"
#include "src/foundation/threads/LXTimeStamp.h"

class LXMutex {
public:
    LXMutex() = default;
    LXMutex(const LXMutex&) = delete;
    LXMutex& operator=(const LXMutex&) = delete;

    // True when the calling thread holds the mutex (again) before the deadline.
    bool Lock(const LXTimeStamp& deadline = LXTimeStamp::sForever);
    // Only the owner counts down; any other caller changes nothing.
    void Unlock();

private:
    LXLowCondition fCondition; // signalled when the mutex is released
    LXLowThreadRef fOwner;
    SInt32 fCount = 0;
};
