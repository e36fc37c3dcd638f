// The C entry points: each acts on the calling thread.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/UXThread.h"

// On a thread that has no LXThread this returns noErr without yielding at all.
OSStatus LXThreadYield() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->DoYield(nullptr) : noErr;
}

OSStatus LXThreadSleep(int milliseconds) {
    // The deadline is fixed before the thread is looked up, so the time spent on the way counts
    // towards the sleep.
    LXTimeStamp deadline = LXTimeStamp::FromNowMilliseconds(milliseconds);
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->Sleep(deadline, nullptr) : UXThread::Sleep(deadline);
}

OSStatus LXThreadEnterTaskLevel() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->PushGroup(LXThread::Group::kTaskLevel) : noErr;
}

OSStatus LXThreadExitTaskLevel() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->PopGroup() : noErr;
}

// PushGroup refuses the free level on the main thread with kMisuseErr and pushes nothing. A failed
// enter must therefore not be matched by an exit, which would pop the group of an outer scope.
OSStatus LXThreadEnterFreeLevel() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->PushGroup(LXThread::Group::kFreeLevel) : noErr;
}

OSStatus LXThreadExitFreeLevel() {
    return LXThreadExitTaskLevel();
}

OSStatus LXThreadResetError() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->ResetError() : noErr;
}

OSStatus LXThreadResetLException() {
    LXThread* thread = LXThread::GetCurrentThread();
    return thread ? thread->ResetLException() : noErr;
}

void LXThreadUncaughtException() {
    LXThread::UncaughtException();
}

// Also true on any thread as long as GetMainThread returns null.
bool LXThreadInMainThread() {
    LXThread* main = LXThread::GetMainThread();
    return !main || LXThread::GetCurrentThread() == main;
}
