// Priorities as percentages of the POSIX priority a thread started with, and
// the high level: the real-time policy, where the system permits it.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/UXThread.h"

#include <algorithm>

LXThread::Priority LXThread::GetPriority() const {
    EnterCritical();
    Priority priority{fHighPriority, 100};
    // Under the time-sharing policy every thread has POSIX priority 0: there
    // is nothing to scale, and the thread runs at its full share.
    if (!fHighPriority && fBasePriority > 0) {
        SInt32 quotient = (fCurrentPriority * 100 - 1) / fBasePriority;
        priority.percent = quotient < 0 ? 1 : std::clamp(quotient + 1, 1, 100);
    }
    ExitCritical();
    return priority;
}

OSStatus LXThread::SetPriority(const Priority& priority) {
    if (!IsCurrent() || fIsMainThread) return kMisuseErr;
    if (priority == GetPriority()) return noErr;
    if (priority.high) {
        if (fCurrentPriority != fBasePriority) ApplyPosixPriority(fBasePriority);
        return DoSetHighPriority(true);
    }
    OSStatus err = DoSetHighPriority(false);
    if (err != noErr || fBasePriority <= 0) return err;
    SInt32 scaled = std::clamp((fBasePriority * priority.percent - 1) / 100 + 1, 1, fBasePriority);
    return scaled == fCurrentPriority ? noErr : ApplyPosixPriority(scaled);
}

OSStatus LXThread::DoSetHighPriority(bool high) {
    if (!IsCurrent()) return kMisuseErr;
    if (high == fHighPriority) return noErr;
    OSStatus err = high ? UXThread::EnterHighLevel() : UXThread::ExitHighLevel();
    if (err == noErr) {
        EnterCritical();
        fHighPriority = high;
        ExitCritical();
    }
    return err;
}

OSStatus LXThread::ApplyPosixPriority(SInt32 priority) {
    OSStatus err = UXThread::SetSchedPriority(fThreadRef, priority);
    if (err == noErr) {
        EnterCritical();
        fCurrentPriority = priority;
        ExitCritical();
    }
    return err;
}
