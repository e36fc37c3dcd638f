// Ending threads: kills requested by other threads, the thread's own exit, and
// the joins that the main thread performs for the threads that have ended.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/LXDuration.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/foundation/threads/UXThread.h"

#include <new>
#include <sched.h>

LXThread::DeletedToJoin* LXThread::DeletedToJoin::sList = nullptr;

OSStatus LXThread::Delete(SInt32 code, bool wait) {
    SInt32 depth = CriticalLevel();
    if (depth >= 2) return kMisuseErr;
    if (depth <= 0) EnterCritical();
    LXThread* caller = GetCurrentThread();
    if (caller == this) {
        fError = code;
        fKillPending = true;
        OSStatus err = InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
        ExitCritical();
        return err;
    }
    if (fIsMainThread || fState == kExiting || fExiting || fDeleteInProgress ||
        (caller && caller->fDeleting)) {
        ExitCritical();
        return kMisuseErr;
    }
    if (!fKilled) {
        fError = code;
        fKillPending = true;
    }
    fDeleter = caller;
    fDeleteInProgress = true;
    if (caller) caller->fDeleting = this;
    OuterControl(kRunning, 0, LXTimeStamp::sForever);
    WaitForKill(caller, wait);
    ExitCritical();
    return noErr;
}

// The deleter's side of a kill, under the critical lock: while the target is
// blocked in I/O its runner is asked every 50 ms to break the block; with
// wait, until the target has exited.
void LXThread::WaitForKill(LXThread* caller, bool wait) {
    SInt32 id = fID;
    try {
        for (;;) {
            LXTimeStamp deadline = wait ? LXTimeStamp::sForever : LXTimeStamp::sNever;
            if (InBlockingIO()) {
                if (fRunner) fRunner->CancelPendingIO();
                deadline = LXTimeStamp::CurrentTime() + LXDuration(kCancelIOIntervalNanos);
            }
            PauseWhileDeleting(caller, deadline);
            if (FindThreadByID(id) != this || (!wait && !InBlockingIO())) break;
        }
    } catch (...) {
        // The deleter was killed itself while it waited.
        EnterCritical();
        EndDelete(caller, id);
        ExitCritical();
        throw;
    }
    EndDelete(caller, id);
}

void LXThread::EndDelete(LXThread* caller, SInt32 id) {
    if (FindThreadByID(id) == this) {
        fDeleter = nullptr;
        fDeleteInProgress = false;
    }
    if (caller) caller->fDeleting = nullptr;
}

// A library thread yields or sleeps (the target's exit wakes it); any other
// thread polls, as nobody can wake it.
void LXThread::PauseWhileDeleting(LXThread* caller, const LXTimeStamp& deadline) {
    if (caller) {
        if (deadline.IsNever())
            caller->InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
        else
            caller->InnerYield(kSleeping, nullptr, 0, deadline, nullptr);
        return;
    }
    SInt32 depth = sGlo->critical.ReleaseAll();
    if (deadline.IsNever())
        sched_yield();
    else
        UXThread::Sleep(std::min(deadline, LXTimeStamp::FromNowMilliseconds(10)));
    sGlo->critical.Reacquire(depth);
}

OSStatus LXThread::ExitSelf() {
    if (!IsCurrent() || fIsMainThread) return kMisuseErr;
    EnterCritical();
    if (fState != kRunning) {
        ExitCritical();
        return kMisuseErr;
    }
    // Leaving ends whatever was in flight on this thread; the task level it
    // kept for a live exception must not stay taken by a thread that is gone.
    fExiting = true;
    fExceptionLock = false;
    fLockedGroup = 0;
    Runner* runner = fRunner;
    fRunner = nullptr;
    sGlo->critical.ReleaseAll();
    delete runner;
    EnterCritical();
    fKillPending = false;
    InnerYield(kExiting, nullptr, 0, LXTimeStamp::sForever, nullptr);
    ExitCritical();
    return kMisuseErr;
}

// The last steps of a thread, under the critical lock; never returns.
void LXThread::Exit() {
    fState = kExiting;
    try {
        LXThreadSet::ThreadExited(fID);
    } catch (...) {
        // Nobody is left to tell: the sets have forgotten the thread anyway.
    }
    Unregister();
    if (fDeleter) {
        fDeleter->fDeleting = nullptr;
        fDeleter->OuterControl(kRunning, 0, LXTimeStamp::sForever);
    }
    if (auto* record = new (std::nothrow) DeletedToJoin{DeletedToJoin::sList, fThreadRef})
        DeletedToJoin::sList = record;
    else
        pthread_detach(fThreadRef.Handle()); // nobody will join it: let it go by itself
    LXMainThreadSwitcher::RemoveRequestsBy(this);
    sGlo->critical.ReleaseAll();
    sGlo->currentThread.Set(nullptr);
    delete this;
    UXThread::ExitSelf(nullptr);
}

void LXThread::DeletedToJoin::PerformJoins() {
    if (!sGlo) return;
    EnterCritical();
    while (DeletedToJoin* record = sList) {
        sList = record->next;
        UXThread::JoinOther(record->thread, nullptr);
        delete record;
    }
    ExitCritical();
}
