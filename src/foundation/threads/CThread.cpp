#include "src/foundation/threads/CThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXCritical.h"

#include <new>

CThread::CThread(LXThread::Group::Code code, CThreadController* controller, bool suspended, bool highPriority)
    : LXThread::Runner(GroupFor(code, controller)), fHighPriority(highPriority),
      fController(controller ? controller : CThreadController::GetDefaultController()) {
    StXCritical critical;
    JoinController();
    if (!suspended) Resume();
}

LXThread::Group::Code CThread::GroupFor(LXThread::Group::Code code, CThreadController* controller) {
    if (code != 0) return code;
    if (!controller) controller = CThreadController::GetDefaultController();
    return controller ? controller->GetGroupCode() : LXThread::Group::kFreeLevel;
}

// The crew's first thread is its main thread. A thread made while its crew is being killed is not waited for by that
// kill: it must not run, or it would work on what the crew's owner frees.
void CThread::JoinController() {
    if (!fController) return;
    SInt32 id = fThread->GetID();
    if (!fController->AddThreadID(id)) {
        fStillborn = fController->GetState() != LXThreadController::kActive;
        return;
    }
    if (fController->GetCount() == 1) fController->SetMainThreadID(id);
}

void CThread::Run() {
    if (fHighPriority && fThread->GetGroup() != LXThread::Group::kTaskLevel)
        fThread->SetPriority(LXThread::Priority{true, 100});
    if (fStillborn) {
        SetError(kKilledByCrew);
        return;
    }
    try {
        RunExceptionSafe();
    } catch (const LException& e) {
        SetError(e.GetErrorCode());
        ErrorAlert(e);
    } catch (const std::bad_alloc&) {
        SetError(memFullErr);
        ErrorAlert(memFullErr, nullptr);
    }
}
