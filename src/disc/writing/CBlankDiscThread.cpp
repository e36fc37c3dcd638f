/*
 * Erases the disc in the recorder on a separate thread while the calling thread keeps a progress
 * dialog up. The drive's volumes are unmounted, the drive is held, the disc is checked and the
 * user picks a kind of erase. BlankDisc then starts the thread, waits for its controller to run
 * empty and reads the result from the kill code. Refusals found before the erase throw 1, while
 * the outcome of the erase itself comes back as the return value. The steps share gRecorder, which
 * must be set beforehand.
 */
#include "src/disc/writing/CBlankDiscThread.h"

#include "carbon/processes/Sound.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/KavorDriverCalls.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <new>

namespace {
constexpr short kBlankingTypeAlert = 529;
constexpr short kCancelItem = 2;
constexpr short kCompleteItem = 1;
constexpr short kWriteStrings = 8101;
constexpr short kErasedItem = 19;
constexpr short kDeviceBusyItem = 39;
constexpr short kWarningStrings = 224;
constexpr short kNotRewritableItem = 19;
constexpr short kUnitStrings = 215;
constexpr short kUnitErrorItem = 1;
constexpr short kNoDiscItem = 2;
constexpr short kNotReadyItem = 3;
constexpr short kDiscMessages = 202;
constexpr short kErasingItem = 48;
constexpr long kBusyCursorDelay = 80;
constexpr long kNoTimeout = -1;

// The drive is held for exclusive use from the checks to the end of the
// erase, so that nothing else sends it commands meanwhile.
class StHeldDrive {
public:
    StHeldDrive() : fDevice(gRecorder->GetDeviceRef()) {
        // If this fails the constructor throws, so the destructor does not run and a drive that
        // was not acquired is not released.
        if (UDevices::AcquireDevice(fDevice, true) != 0) {
            UMessenger::PostMessage(kWriteStrings, kDeviceBusyItem);
            LException::Throw(1);
        }
    }
    ~StHeldDrive() { UDevices::ReleaseDevice(fDevice, true); }
    StHeldDrive(const StHeldDrive&) = delete;
    StHeldDrive& operator=(const StHeldDrive&) = delete;

private:
    DeviceRef fDevice;
};

// The animated busy cursor for the length of the erase, however it ends.
class StBusyCursor {
public:
    StBusyCursor() {
        if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    }
    ~StBusyCursor() { CACurs::StopSpinning(); }
    StBusyCursor(const StBusyCursor&) = delete;
    StBusyCursor& operator=(const StBusyCursor&) = delete;
};

// Tells the user why a drive that is not ready cannot erase; some answers
// leave the telling to the drive's own report.
void TellNotReady(short status) {
    if (status == kUnitNoMedium)
        UMessenger::PostMessage(kUnitStrings, kNoDiscItem);
    else if (status == kUnitError || status == kUnitBusy)
        UMessenger::PostMessage(kUnitStrings, kNotReadyItem);
    else if (gRecorder->ReportSenseData() == 0)
        UMessenger::PostMessage(kUnitStrings, kUnitErrorItem);
}
} // namespace

short CBlankDiscThread::BlankDiscWithProgressDisplay() {
    UnmountDriveVolumes();
    StHeldDrive held;
    short status = UnitStatus();
    if (status != kUnitReady) {
        TellNotReady(status);
        LException::Throw(1);
    }
    if (!gRecorder->DiscIsRewritable()) {
        UMessenger::PostMessage(kWarningStrings, kNotRewritableItem);
        LException::Throw(1);
    }
    unsigned char kind = 0;
    // Cancel throws the same code as the refusals above, but without a message.
    if (!AskForBlankingType(kind)) LException::Throw(1);
    return InternalBlankDiscWithProgressDisplay(kind);
}

// With the kind already given, this goes straight to the erase without the readiness test, the
// rewritable test or the question.
short CBlankDiscThread::BlankDiscWithProgressDisplay(unsigned char kind) {
    UnmountDriveVolumes();
    StHeldDrive held;
    return InternalBlankDiscWithProgressDisplay(kind);
}

short CBlankDiscThread::InternalBlankDiscWithProgressDisplay(unsigned char kind) {
    StCanFailAllocation canFail;
    CProgressDLOG dialog;
    dialog.IProgressDLOG(0, true, false);
    dialog.SetTotalToDo(-1);
    dialog.SetIndString(kDiscMessages, kErasingItem);
    dialog.EnableStopButton(false);
    dialog.ShowProgressDLOG(false);
    StBusyCursor busy;
    return BlankDisc(kind, &dialog);
}

// The first answer after a disc change only reports the change.
short CBlankDiscThread::UnitStatus() {
    gRecorder->TestUnitReady();
    short status = gRecorder->TestUnitReady();
    if (status != kUnitBusy) return status;
    status = gRecorder->WaitUntilReady();
    // 0x8000 is the sign bit of a short, so a negative answer such as -1 throws.
    if (status & 0x8000) LException::Throw(1);
    return status;
}

// The drive's volumes are unmounted before its disc is erased; a volume that
// stays mounted keeps the disc from being erased at all, since erasing it
// would pull the blocks from under the file system.
void CBlankDiscThread::UnmountDriveVolumes() {
    if (gRecorder->IsDriveless()) return;
    KavorDriverUnmount(gRecorder->GetDeviceRef());
    // Asked after the unmount request, because a volume may still be mounted then.
    if (!DriveHasMountedVolumes(gRecorder)) return;
    UMessenger::PostMessage(kWriteStrings, kDeviceBusyItem);
    LException::Throw(1);
}

bool CBlankDiscThread::AskForBlankingType(unsigned char& kind) {
    short item = UMessenger::PresentAlert(kBlankingTypeAlert, kCancelItem);
    if (item == kCancelItem) return false;
    // Item 1 gives kind 0 and any other item but cancel gives 1; on cancel kind is left as it was.
    kind = item == kCompleteItem ? 0 : 1;
    return true;
}

short CBlankDiscThread::BlankDisc(unsigned char kind, CProgressIndicator* progress) {
    // Repeated right before the erase, so a volume mounted since the caller's check still stops
    // it.
    UnmountDriveVolumes();
    auto* controller = new (std::nothrow) CThreadController(LXThread::Group::kTaskLevel);
    if (!controller) LException::Throw(-1);
    // Has to come before the thread is made, so that the thread joins this controller, whose count
    // the loop below watches.
    controller->MakeDefaultController();
    try {
        (new CBlankDiscThread(kind))->Resume();
        // The loop ends when the controller is no longer active or its last thread is gone; each
        // turn yields so the erase can run.
        while (controller->GetState() == LXThreadController::kActive && controller->GetCount() > 0) {
            LXThreadYield();
            if (progress) progress->UpdateProgress(0);
        }
    } catch (...) {
        controller->DeleteSelf();
        throw;
    }
    if (auto* dialog = dynamic_cast<CProgressDLOG*>(progress)) {
        if (gInBackground) SysBeep(1);
        UMessenger::RequestInteraction(false, kNoTimeout);
        dialog->HideProgressDLOG();
    }
    // Read before DeleteSelf, after which the controller must not be touched.
    short result = short(controller->GetKillCode());
    controller->DeleteSelf();
    if (result == 0) UMessenger::PostMessage(kWriteStrings, kErasedItem);
    // The disc is ejected after a failed erase too; only the message depends on success.
    gRecorder->Eject();
    return result;
}

CBlankDiscThread::CBlankDiscThread(unsigned char kind)
    : CThread(LXThread::Group::kTaskLevel, nullptr, true, false), fKind(kind) {}

// The recorder's result is recorded as the thread's error rather than thrown.
void CBlankDiscThread::RunExceptionSafe() { SetError(gRecorder->Blank(fKind, 0)); }
