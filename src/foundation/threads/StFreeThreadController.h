#pragma once

#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"

// A controller of free-level threads made the default for one job (a copy, an
// extraction) and deleted with its threads on every way out of the job.
class StFreeThreadController {
public:
    StFreeThreadController() : fController(new CThreadController(LXThread::Group::kFreeLevel)) {
        fController->MakeDefaultController();
    }
    ~StFreeThreadController() { fController->DeleteSelf(); }
    StFreeThreadController(const StFreeThreadController&) = delete;
    StFreeThreadController& operator=(const StFreeThreadController&) = delete;
    CThreadController* Get() const { return fController; }

private:
    CThreadController* fController;
};
