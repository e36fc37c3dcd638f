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

// The crew's first thread is its main thread. A crew that is being killed
// takes nobody on: a thread started by a member on its way out (a disc
// reader starting its builder) would run on unowned, past the end of the
// buffers its crew shared, so its body never runs.
void CThread::JoinController() {
    if (!fController) return;
    SInt32 id = fThread->GetID();
    if (fController->GetState() != LXThreadController::kActive) {
        fRefused = true;
        return;
    }
    if (fController->AddThreadID(id) && fController->GetCount() == 1) fController->SetMainThreadID(id);
}

void CThread::Run() {
    if (fRefused) return;
    if (fHighPriority && fThread->GetGroup() != LXThread::Group::kTaskLevel)
        fThread->SetPriority(LXThread::Priority{true, 100});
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
