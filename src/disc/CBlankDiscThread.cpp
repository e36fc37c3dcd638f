#include "src/disc/CBlankDiscThread.h"

#include "base/MacErrors.h"

#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/CRecorder.h"

#include <new>

namespace {
constexpr short kBlankingTypeAlert = 529;
constexpr short kCancelItem = 2;
constexpr short kCompleteItem = 1;
constexpr short kWriteStrings = 8101;
constexpr short kErasedItem = 19;
} // namespace

bool CBlankDiscThread::AskForBlankingType(unsigned char& kind) {
    short item = UMessenger::PresentAlert(kBlankingTypeAlert, kCancelItem);
    if (item == kCancelItem) return false;
    kind = item == kCompleteItem ? 0 : 1;
    return true;
}

short CBlankDiscThread::BlankDisc(unsigned char kind, CProgressIndicator* progress) {
    auto* controller = new (std::nothrow) CThreadController(LXThread::Group::kTaskLevel);
    if (!controller) LException::Throw(-1);
    controller->MakeDefaultController();
    try {
        (new CBlankDiscThread(kind))->Resume();
        while (controller->GetState() == LXThreadController::kActive && controller->GetCount() > 0) {
            LXThreadYield();
            if (progress) progress->UpdateProgress(0);
        }
    } catch (...) {
        controller->DeleteSelf();
        throw;
    }
    short result = short(controller->GetKillCode());
    controller->DeleteSelf();
    if (result == 0) UMessenger::PostMessage(kWriteStrings, kErasedItem);
    gRecorder->Eject();
    return result;
}

CBlankDiscThread::CBlankDiscThread(unsigned char kind)
    : CThread(LXThread::Group::kTaskLevel, nullptr, true, false), fKind(kind) {}

void CBlankDiscThread::RunExceptionSafe() { SetError(gRecorder->Blank(fKind, 0)); }

short CBlankDiscThread::BlankDiscWithProgressDisplay() { LException::Throw(paramErr); }

short CBlankDiscThread::BlankDiscWithProgressDisplay(unsigned char) { LException::Throw(paramErr); }

short CBlankDiscThread::InternalBlankDiscWithProgressDisplay(unsigned char) { LException::Throw(paramErr); }
