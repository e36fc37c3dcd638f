// A thread set that owns its threads, a crew that lives and dies together:
// when its main thread ends, or any thread ends with an error other than 0
// and 1, it kills all of them (from the main thread, never from inside the
// ending thread) and keeps that error as its kill code, the crew's result.
#pragma once

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadSet.h"

class LXMainThreadSwitcher;

class LXThreadController : public LXThreadSet {
public:
    enum State : SInt32 { kActive = 1, kKilling = 2, kDead = 3 };

    LXThreadController(SInt32 capacity, bool deleteSelf);
    // A crew of one: a thread in that group running the function, resumed.
    LXThreadController(LXThread::Runner::Function function, void* argument, LXThread::Group::Code code);
    // A controller still at work finishes killing its threads first.
    ~LXThreadController() override;

    // Only while active.
    bool AddThreadID(SInt32 id) override;
    void ThreadEnded(SInt32 id) override;

    // Kills the threads and deletes the controller once they are gone.
    virtual void DeleteSelf();
    // Kills every thread with the silent code 1 and waits for them.
    virtual OSStatus KillAllThreads();
    // Records the code and has the main thread kill the crew at its next yield.
    virtual void KillAllThreadsLater(SInt32 code);
    virtual void ThreadDied(LXThread* thread, SInt32 error);
    // Hook: the controller is about to delete itself.
    virtual void ControllerDied();

    SInt32 GetState() const;
    SInt32 GetKillCode() const;
    SInt32 GetMainThreadID() const;
    void SetMainThreadID(SInt32 id);
    bool GetDeleteSelf() const;
    void SetDeleteSelf(bool deleteSelf);

private:
    friend class LXThreadControllerKill;
    void KillFromMainThread();

    SInt32 fState = kActive;
    SInt32 fKillCode = 0;
    SInt32 fMainThreadID = 0;
    SInt32 fKillsInProgress = 0;
    bool fDeleteSelf;
    // The deferred kill queued for the main thread and not run yet.
    LXMainThreadSwitcher* fPendingKill = nullptr;
};
