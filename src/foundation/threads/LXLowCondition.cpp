/*
 * Turns the library's deadlines into POSIX condition waits; a true result may be a spurious
 * wakeup, so callers must re-check their condition.
 */
#include "src/foundation/threads/LXLowCondition.h"

#include <cerrno>

bool LXLowCondition::Wait(LXLowMutex& mutex, const LXTimeStamp& deadline) {
    if (deadline.IsNever()) return false;
    if (deadline.IsForever()) {
        while (pthread_cond_wait(&fCondition, mutex.Native()) == EINTR) {
        }
        return true;
    }
    timespec until{};
    deadline.MakeTimespec(&until);
    for (;;) {
        int result = pthread_cond_timedwait(&fCondition, mutex.Native(), &until);
        if (result != EINTR) return result != ETIMEDOUT;
        // An interrupted wait resumes against the same absolute deadline, so retries do not
        // lengthen it.
        if (deadline.HasPassed()) return false;
    }
}
