#include "src/foundation/threads/LXThreadController.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/StXCritical.h"

#include <cassert>
#include <new>

// The deferred kill of a controller's threads, run on the main thread.
class LXThreadControllerKill : public LXMainThreadSwitcher {
public:
    explicit LXThreadControllerKill(LXThreadController* controller) : fController(controller) {}
    SInt32 Run() override {
        fController->KillFromMainThread();
        return noErr;
    }

private:
    LXThreadController* fController;
};

LXThreadController::LXThreadController(SInt32 capacity, bool deleteSelf)
    : LXThreadSet(capacity), fDeleteSelf(deleteSelf) {}

LXThreadController::LXThreadController(LXThread::Runner::Function function, void* argument,
                                       LXThread::Group::Code code)
    : LXThreadSet(32), fDeleteSelf(false) {
    auto* runner = new (std::nothrow) LXThread::Runner(code, function, argument);
    if (!runner) LException::Throw(memFullErr);
    SInt32 id = runner->GetThread()->GetID();
    AddThreadID(id);
    SetMainThreadID(id);
    runner->Resume();
}

// Destroying a controller in the middle of a kill cannot be refused from a
// destructor: the kill is finished here instead, and the deferred one that is
// still queued is withdrawn so that it never reaches a controller that is gone.
LXThreadController::~LXThreadController() {
    LXThread::EnterCritical();
    if (fPendingKill && LXMainThreadSwitcher::Withdraw(fPendingKill)) {
        delete fPendingKill;
        --fKillsInProgress;
    }
    fPendingKill = nullptr;
    bool working = fState != kDead;
    fState = kKilling;
    if (!working || DeleteAllThreads(1, true) == LXThread::kMisuseErr) LXThread::ExitCritical();
    // A kill still under way here is one on the stack of some thread, which
    // would go on with a controller that no longer exists.
    assert(fKillsInProgress == 0);
    fState = kDead;
}

bool LXThreadController::AddThreadID(SInt32 id) {
    StXCritical critical;
    return fState == kActive && LXThreadSet::AddThreadID(id);
}

void LXThreadController::ThreadEnded(SInt32 id) {
    LXThread* thread = LXThread::FindThreadByID(id);
    ThreadDied(thread, thread ? thread->GetError() : 0);
}

void LXThreadController::ThreadDied(LXThread* thread, SInt32 error) {
    StXCritical critical;
    if (fState != kActive) return;
    if ((error != 0 && error != 1) || (thread && thread->GetID() == fMainThreadID))
        KillAllThreadsLater(error);
}

// Made on the main thread itself, the request runs at once.
void LXThreadController::KillAllThreadsLater(SInt32 code) {
    LXMainThreadSwitcher* request;
    {
        StXCritical critical;
        if (fState != kActive) return;
        request = new (std::nothrow) LXThreadControllerKill(this);
        if (!request) LException::Throw(memFullErr);
        fKillCode = code;
        fState = kKilling;
        ++fKillsInProgress;
        fPendingKill = request;
    }
    request->RunAsMain(true);
}

void LXThreadController::KillFromMainThread() {
    LXThread::EnterCritical();
    fPendingKill = nullptr;
    --fKillsInProgress;
    if (KillAllThreads() == LXThread::kMisuseErr) LXThread::ExitCritical();
}

OSStatus LXThreadController::KillAllThreads() {
    SInt32 depth = LXThread::CriticalLevel();
    if (depth >= 2) return LXThread::kMisuseErr;
    if (depth <= 0) LXThread::EnterCritical();
    // A deferred kill still queued would be served while this one waits for
    // the threads, and would wait in turn for the threads this one is
    // taking down: it is withdrawn, as this kill does its work.
    if (fPendingKill && LXMainThreadSwitcher::Withdraw(fPendingKill)) {
        delete fPendingKill;
        --fKillsInProgress;
    }
    fPendingKill = nullptr;
    if (fState != kDead) {
        fState = kKilling;
        ++fKillsInProgress;
        DeleteAllThreads(1, true);
        LXThread::EnterCritical();
        if (fState != kDead && --fKillsInProgress == 0) {
            fState = kDead;
            if (fDeleteSelf) {
                ControllerDied();
                LXThread::ExitCritical();
                delete this;
                return noErr;
            }
        }
    }
    LXThread::ExitCritical();
    return noErr;
}

void LXThreadController::DeleteSelf() {
    LXThread::EnterCritical();
    if (fState != kDead) {
        fDeleteSelf = true;
        if (KillAllThreads() == LXThread::kMisuseErr) LXThread::ExitCritical();
        return;
    }
    ControllerDied();
    LXThread::ExitCritical();
    delete this;
}

void LXThreadController::ControllerDied() {}

SInt32 LXThreadController::GetState() const {
    StXCritical critical;
    return fState;
}

SInt32 LXThreadController::GetKillCode() const {
    StXCritical critical;
    return fKillCode;
}

SInt32 LXThreadController::GetMainThreadID() const {
    StXCritical critical;
    return fMainThreadID;
}

void LXThreadController::SetMainThreadID(SInt32 id) {
    StXCritical critical;
    fMainThreadID = id;
}

bool LXThreadController::GetDeleteSelf() const {
    StXCritical critical;
    return fDeleteSelf;
}

void LXThreadController::SetDeleteSelf(bool deleteSelf) {
    StXCritical critical;
    fDeleteSelf = deleteSelf;
}
