#include "src/audio/compilations/CGreatestHitsDLOG.h"

#include "src/audio/compilations/UGreatestHits.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/windows/StDeactivateDesktop.h"
#include "src/recording/CRecorder.h"

#include "base/Clock.h"

namespace {
constexpr short kStopWritingAlert = 627;
constexpr short kStopItem = 1;
constexpr short kContinueItem = 2;
} // namespace

// Stopping the request while a disc is really written stops the write too:
// the user confirms it first.
void CGreatestHitsDLOG::DoCommand(long command) {
    if (command == kDiscArrived && ReallyWriting()) {
        StDeactivateDesktop deactivated(true);
        if (UMessenger::PresentAlert(kStopWritingAlert, kContinueItem) != kStopItem) return;
    }
    CDLOGDirector::DoCommand(command);
}

void CGreatestHitsDLOG::Dawdle(long* maxSleep) {
    CDLOGDirector::Dawdle(maxSleep);
    UInt32 now = TickCount();
    if (fLastDawdle != 0 && now - fLastDawdle < kDawdleTicks) return;
    fLastDawdle = now == 0 ? 1 : now;
    if (UCDDriverPool::DiscIsOnline(fDiscID)) {
        TDriver drive = UCDDriverPool::DriverFromDiscID(fDiscID);
        if (drive.CountDriverVolumes() > 0) EndDialog(kDiscArrived, false);
        fNotPrompted = false;
        return;
    }
    if (fNotPrompted) Prompt();
}

// Once per request: a beep, and the tray of the first drive that is not the
// recorder opens for the CD.
void CGreatestHitsDLOG::Prompt() {
    PlayBONG();
    TDriver recorder;
    if (gRecorder && !gRecorder->IsDriveless()) recorder.GetDeviceDriver(gRecorder->GetDeviceRef());
    for (short i = 0; i < UCDDriverPool::NumDrivers(); ++i) {
        CCDDriver* driver = UCDDriverPool::NthDriver(i);
        if (!driver || (!recorder.IsEmpty() && driver->GetDriver() == recorder)) continue;
        UCDDriverPool::Eject(driver);
        break;
    }
    fNotPrompted = false;
}
