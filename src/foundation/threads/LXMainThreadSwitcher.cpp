/*
 * Carries work to the main thread through two lists guarded by the critical lock. RunAsMain pushes
 * a request on sRequests and wakes the main thread; ProcessRequestsToMain moves it to sRunning,
 * calls Run with the lock released, and Complete then either deletes the request or sets fDone and
 * restarts the requester. A synchronous requester suspends itself until it sees fDone. If it ends
 * earlier, fOrphaned passes the deletion on to Complete.
 */
#include "src/foundation/threads/LXMainThreadSwitcher.h"

#include "carbon/processes/FrontProcess.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXCritical.h"

LXMainThreadSwitcher* LXMainThreadSwitcher::sRequests = nullptr;
LXMainThreadSwitcher* LXMainThreadSwitcher::sRunning = nullptr;

LXMainThreadSwitcher::LXMainThreadSwitcher() : fRequester(LXThread::GetCurrentThread()) {}

SInt32 LXMainThreadSwitcher::RunAsMain(bool asynchronous) {
    fAsynchronous = asynchronous;
    LXThread* main = LXThread::GetMainThread();
    LXThread* caller = LXThread::GetCurrentThread();
    if (!main || caller == main) {
        // Kept in a local too, because an asynchronous request has deleted itself, fResult
        // included, before the return.
        SInt32 result;
        try {
            result = fResult = Run();
        } catch (...) {
            if (asynchronous) delete this;
            throw;
        }
        fDone = true;
        if (asynchronous) delete this;
        return result;
    }
    // Only a synchronous request is refused here; an asynchronous one never suspends its caller,
    // so it is queued from any context.
    if (!asynchronous && (!caller || LXThread::CriticalLevel() > 0)) return LXThread::kMisuseErr;
    LXThread::EnterCritical();
    // The request may have been constructed on another thread; the one to restart is the one that
    // waits now.
    fRequester = caller;
    fNext = sRequests;
    sRequests = this;
    WakeMainThread();
    if (asynchronous) {
        LXThread::ExitCritical();
        return noErr;
    }
    return WaitForMainThread(caller);
}

// The main thread may be waiting for its next event rather than in the
// thread library: the wait ends, and the next pass of the loop yields and
// serves the request.
void LXMainThreadSwitcher::WakeMainThread() {
    ProcessSerialNumber self = {0, kCurrentProcess};
    WakeUpProcess(&self);
}

// Under the critical lock; returns without it. The caller suspends itself,
// handing its turn to the main thread, until the main thread has run the
// request.
SInt32 LXMainThreadSwitcher::WaitForMainThread(LXThread* caller) {
    LXThread* main = LXThread::GetMainThread();
    try {
        while (!fDone) {
            if (main->fState != LXThread::kSuspended)
                main->OuterControl(LXThread::kRunning, 0, LXTimeStamp::sForever);
            // A thread may be restarted for other reasons, so fDone decides. The lock is taken
            // again after each suspension, so that fDone and fResult are read under it.
            caller->Suspend(main);
            LXThread::EnterCritical();
        }
    } catch (...) {
        Abandon();
        throw;
    }
    SInt32 result = fResult;
    LXThread::ExitCritical();
    return result;
}

// The requester was killed while it waited: the request is the library's now.
void LXMainThreadSwitcher::Abandon() {
    StXCritical critical;
    // A request on sRunning is still in use by the main thread, so it is only marked and Complete
    // deletes it. One that is not there can be unlinked and deleted at once.
    for (LXMainThreadSwitcher* running = sRunning; running; running = running->fNextRunning) {
        if (running == this) {
            fOrphaned = true;
            return;
        }
    }
    Withdraw(this);
    delete this;
}

void LXMainThreadSwitcher::ProcessRequestsToMain() {
    for (;;) {
        LXThread::EnterCritical();
        LXMainThreadSwitcher* request = sRequests;
        if (!request) {
            LXThread::ExitCritical();
            return;
        }
        // The move between the lists is one critical section, so an exiting requester finds its
        // request on one of them.
        sRequests = request->fNext;
        request->fNext = nullptr;
        request->fNextRunning = sRunning;
        sRunning = request;
        LXThread::ExitCritical();
        SInt32 result;
        try {
            result = request->Run();
        } catch (const LException& e) {
            // Not caught here, but the requester must not wait for ever.
            Complete(request, e.GetErrorCode());
            throw;
        } catch (...) {
            Complete(request, -1);
            throw;
        }
        Complete(request, result);
    }
}

void LXMainThreadSwitcher::Complete(LXMainThreadSwitcher* request, SInt32 result) {
    LXThread::EnterCritical();
    // Off the list before it is deleted or handed back, so Abandon and RemoveRequestsBy cannot
    // meet it there afterwards.
    Unlink(sRunning, request, &LXMainThreadSwitcher::fNextRunning);
    request->fResult = result;
    if (request->fAsynchronous || request->fOrphaned) {
        LXThread::ExitCritical();
        delete request;
        return;
    }
    // Set before the restart and under the same lock. After ExitCritical the requester may delete
    // the request, so it is not touched again.
    request->fDone = true;
    request->fRequester->OuterControl(LXThread::kRunning, 0, LXTimeStamp::sForever);
    LXThread::ExitCritical();
}

void LXMainThreadSwitcher::RemoveRequestsBy(LXThread* thread) {
    StXCritical critical;
    // Points at the pointer that leads to the request, so the head needs no special case. After a
    // removal it stays put, as it already leads to the next request.
    LXMainThreadSwitcher** link = &sRequests;
    while (LXMainThreadSwitcher* request = *link) {
        if (request->fRequester == thread && !request->fAsynchronous) {
            *link = request->fNext;
            delete request;
        } else {
            link = &request->fNext;
        }
    }
    // Deleting these would take the object away under its own Run; the mark leaves that to
    // Complete.
    for (LXMainThreadSwitcher* request = sRunning; request; request = request->fNextRunning)
        if (request->fRequester == thread && !request->fAsynchronous) request->fOrphaned = true;
}

bool LXMainThreadSwitcher::Withdraw(LXMainThreadSwitcher* request) {
    // Abandon calls this with the critical lock already held; the lock is recursive, so it simply
    // nests.
    StXCritical critical;
    return Unlink(sRequests, request, &LXMainThreadSwitcher::fNext);
}

// The member pointer chooses the chain: fNext for sRequests, fNextRunning for sRunning. The caller
// holds the critical lock.
bool LXMainThreadSwitcher::Unlink(LXMainThreadSwitcher*& list, LXMainThreadSwitcher* request,
                                  LXMainThreadSwitcher* LXMainThreadSwitcher::*link) {
    for (LXMainThreadSwitcher** at = &list; *at; at = &((*at)->*link)) {
        if (*at == request) {
            *at = request->*link;
            request->*link = nullptr;
            return true;
        }
    }
    return false;
}
