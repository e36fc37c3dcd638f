// One POSIX condition variable with default attributes, waited on with the
// library's deadlines.
#pragma once

#include "src/foundation/threads/LXLowMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <pthread.h>

class LXLowCondition {
public:
    LXLowCondition() { pthread_cond_init(&fCondition, nullptr); }
    ~LXLowCondition() { pthread_cond_destroy(&fCondition); }
    LXLowCondition(const LXLowCondition&) = delete;
    LXLowCondition& operator=(const LXLowCondition&) = delete;

    // Waits with the mutex locked by the caller. True when woken, false when
    // the deadline passed; never does not wait at all.
    bool Wait(LXLowMutex& mutex, const LXTimeStamp& deadline);
    // Wakes one waiter.
    void Signal() { pthread_cond_signal(&fCondition); }
    // Wakes every waiter. There is no way to wake one chosen thread among the
    // waiters of a POSIX condition; the waiters re-check what they wait for.
    void Broadcast() { pthread_cond_broadcast(&fCondition); }

private:
    pthread_cond_t fCondition;
};
