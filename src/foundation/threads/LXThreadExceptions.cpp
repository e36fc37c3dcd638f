// While an LException lives on a library thread, that thread keeps the task
// level: it holds the main thread's turn, so code that reports the failure may
// touch what the main thread touches, and yields neither throw nor move it.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/LXThreadGlobals.h"

#include <cstdio>
#include <cstdlib>

void LXThread::AmConstructingLException() {
    LXThread* thread = GetCurrentThread();
    if (thread && ++thread->fExceptionCount == 1) thread->BeginLException();
}

void LXThread::AmDestructingLException() {
    LXThread* thread = GetCurrentThread();
    if (!thread || thread->fExceptionCount <= 0 || --thread->fExceptionCount > 0) return;
    // Called from a destructor: a kill or a main-thread request that arrives
    // here waits for the next yield point.
    ++thread->fNoThrowDepth;
    thread->ResetLException();
    --thread->fNoThrowDepth;
}

void LXThread::WillThrowLException() {}

// The hooks can be reached from code that holds the critical lock (an
// exception made inside a critical section); the group change needs a yield,
// so the caller's levels are set aside for it and taken again afterwards.
OSStatus LXThread::BeginLException() {
    if (!IsCurrent()) return kMisuseErr;
    SInt32 depth = sGlo->critical.ReleaseAll();
    EnterCritical();
    bool already = fExceptionLock;
    fExceptionLock = true;
    ExitCritical();
    OSStatus err = already ? kMisuseErr : PushGroup(Group::kTaskLevel);
    if (!already && err == noErr) {
        LockGroup();
        PopGroup();
    }
    sGlo->critical.Reacquire(depth);
    return err;
}

OSStatus LXThread::ResetLException() {
    if (!IsCurrent()) return kMisuseErr;
    SInt32 depth = sGlo->critical.ReleaseAll();
    EnterCritical();
    bool locked = fExceptionLock;
    fExceptionLock = false;
    ExitCritical();
    OSStatus err = locked ? UnlockGroup() : noErr;
    sGlo->critical.Reacquire(depth);
    return err;
}

OSStatus LXThread::ResetError() {
    if (!IsCurrent()) return kMisuseErr;
    EnterCritical();
    fKillPending = false;
    fKilled = false;
    fError = 0;
    ExitCritical();
    return ResetLException();
}

void LXThread::UncaughtException() {
    std::fputs("Kavor: an exception was not caught; the program ends.\n", stderr);
    std::abort();
}
