// A request whose Run is executed on the main thread, at its next yield. A
// worker queues it and waits for the result (synchronous) or goes on at once
// (asynchronous). Requests are made on the heap: a synchronous one is deleted
// by its maker after RunAsMain returns; an asynchronous one, and one whose
// RunAsMain ended by an exception, belongs to the library.
#pragma once

#include "base/MacTypes.h"

class LXThread;

class LXMainThreadSwitcher {
public:
    LXMainThreadSwitcher();
    virtual ~LXMainThreadSwitcher() = default;
    LXMainThreadSwitcher(const LXMainThreadSwitcher&) = delete;
    LXMainThreadSwitcher& operator=(const LXMainThreadSwitcher&) = delete;

    virtual SInt32 Run() = 0;

    // Runs the request on the main thread and answers its result (0 for an
    // asynchronous request that was queued). On the main thread, or before
    // the library is set up, it runs at once. Waiting is for library threads
    // outside critical sections; others get -619.
    SInt32 RunAsMain(bool asynchronous = false);
    SInt32 GetResult() const { return fResult; }

    // Runs every pending request, the newest first; called by the main thread
    // at each of its yields.
    static void ProcessRequestsToMain();
    // Drops the synchronous requests of a thread that exits.
    static void RemoveRequestsBy(LXThread* thread);
    // Takes a request out of the pending list; true when it was there (the
    // caller then owns it again).
    static bool Withdraw(LXMainThreadSwitcher* request);

    // The pending list, a stack guarded by the critical lock.
    static LXMainThreadSwitcher* sRequests;

private:
    static void Complete(LXMainThreadSwitcher* request, SInt32 result);
    static bool Unlink(LXMainThreadSwitcher*& list, LXMainThreadSwitcher* request,
                       LXMainThreadSwitcher* LXMainThreadSwitcher::*link);
    SInt32 WaitForMainThread(LXThread* caller);
    static void WakeMainThread();
    void Abandon();

    // Requests that the main thread is running now (nested when a request
    // yields), so that an exiting requester can leave its request behind.
    static LXMainThreadSwitcher* sRunning;

    LXMainThreadSwitcher* fNext = nullptr;
    LXThread* fRequester;
    SInt32 fResult = 0;
    bool fDone = false;
    bool fAsynchronous = false;
    // The requester is gone: the main thread deletes the request after Run.
    bool fOrphaned = false;
    LXMainThreadSwitcher* fNextRunning = nullptr;
};
