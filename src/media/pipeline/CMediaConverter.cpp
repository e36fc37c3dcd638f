#include "src/media/pipeline/CMediaConverter.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThreadController.h"
#include "src/framework/core/CApplication.h"
#include "src/media/pipeline/CMediaConverterProgressHandler.h"
#include "src/media/pipeline/CMediaConverterSupervisor.h"
#include "src/media/pipeline/CMediaThread.h"

namespace {

constexpr UInt64 kEventInterval = 66;
constexpr UInt64 kDumpInterval = 2000;
constexpr int kTickMilliseconds = 16;

} // namespace

CMediaConverter::CMediaConverter() = default;

CMediaConverter::~CMediaConverter() {
    Cleanup();
}

void CMediaConverter::SetProgressIndicator(CProgressIndicator* indicator, long progressBase) {
    fProgress = indicator;
    fProgressBase = progressBase;
}

void CMediaConverter::OpenPass(SInt32 estimate) {
    Cleanup();
    fController = new LXThreadController(kPassCapacity, false);
    fSupervisor = new CMediaConverterSupervisor(fController);
    fProgressHandler = std::make_unique<CMediaConverterProgressHandler>(estimate);
    fShownProgress = -1;
}

void CMediaConverter::AddStage(CMediaThread* stage) {
    if (!fController) LException::Throw(paramErr);
    fController->AddThreadID(stage->GetThreadID());
}

void CMediaConverter::StartStage(CMediaThread* stage) {
    if (OSStatus status = stage->Initialize()) LException::Throw(status);
    stage->Start();
}

bool CMediaConverter::PassIsRunning() const {
    return fController->GetState() == LXThreadController::kActive && fController->GetCount() > 0;
}

// Events, progress and the user's cancel, at most every 66 microseconds. A
// program that is ending (a quit signal) cancels the pass as the user would.
void CMediaConverter::ServeEvents() {
    gSleepTime = 0;
    if (gApplication) gApplication->Process1Event();
    if (fProgress && fProgressHandler) {
        SInt32 value = fProgressHandler->GetValue();
        if (value != fShownProgress) {
            fShownProgress = value;
            fProgress->SetProgress(value + fProgressBase);
        }
    }
    if (fProgress) fProgress->CheckCancelCondition();
    if (gApplication && gApplication->IsTerminating()) LException::Throw(userCanceledErr);
}

long CMediaConverter::WaitForCompletion() {
    if (!fController) LException::Throw(paramErr);
    long caught = 0;
    try {
        UInt64 lastEvents = 0, lastDump = 0;
        while (PassIsRunning()) {
            // A tick's sleep that gives up the task level: a stage that
            // fails needs it to raise its code.
            LXThreadSleep(kTickMilliseconds);
            while (LXMainThreadSwitcher::sRequests)
                LXThreadYield();
            UInt64 now = MicrosecondsNow();
            if (now - lastEvents > kEventInterval) {
                lastEvents = now;
                ServeEvents();
            }
            if (now - lastDump >= kDumpInterval) {
                lastDump = now;
                fSupervisor->DumpStatus();
            }
        }
    } catch (const LException& failure) {
        caught = failure.GetErrorCode();
        if (caught == 0) caught = userCanceledErr;
    }
    long error = PassError(caught);
    if (error != 0) LException::Throw(SInt32(error));
    return 0;
}

// The silent code 1 follows the note that names a source which ended early.
long CMediaConverter::PassError(long caught) const {
    long error = caught != 0 ? caught : fController->GetKillCode();
    if (error == kSourceEndedErr && !fDemuxedSource.GetName().IsEmpty()) {
        UMessenger::ParamText(fDemuxedSource.GetName(), TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessagesID, kSourceEndedItem);
        error = 1;
    }
    return error;
}

void CMediaConverter::Cleanup() {
    delete fSupervisor;
    fSupervisor = nullptr;
    fController = nullptr;
    fProgressHandler.reset();
}
