// The checks of the write road: is the unit ready, is the disc in it usable,
// wait for one that is, and hold the recorder alone while it is written;
// and the choice between disc-at-once and track-at-once.
#include "src/app/document/CRiduDORURDoc.h"
#include "src/recording/UHardDisk.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/document/StAcquireDeviceWithMessage.h"
#include "src/audio/compilations/UGreatestHits.h"
#include "src/recording/devices/DriveVolumes.h"
#include "src/recording/devices/TDriver.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CError.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"

namespace {

constexpr long kEjectCommand = 25036;
constexpr short kProgress = 204;
constexpr short kNoRecorderForDisc = 5;
// The pause every track has unless the user changed it, in blocks.
constexpr long kStandardPause = 150;

} // namespace

// The first answer of the unit is dropped and the second one counts; a changed medium earns one
// more test, so that the change itself does not end the write. Waiting happens at most once:
// WaitForDisc checks the new disc itself, and if that one is ejected too the result is false.
bool CRiduDORURDoc::PrepareToWrite(bool serverWrite) {
    if (!gRecorder) return false;
    gRecorder->TestUnitReady();
    short unit = gRecorder->TestUnitReady();
    if (unit == kUnitMediumChanged) unit = gRecorder->TestUnitReady();
    short state;
    switch (unit) {
    case kUnitReady:
        state = CheckDisk();
        if (state == kDiscStateUnacquired || state == kDiscStateEjected) state = WaitForDisc(serverWrite);
        break;
    case kUnitNoMedium:
    case kUnitError:
    case kUnitBusy:
        state = WaitForDisc(serverWrite);
        break;
    default:
        gRecorder->ReportSenseData();
        state = kDiscStateNone;
        break;
    }
    if (state < 0) return false;
    if (state == kDiscStateUnacquired) {
        SysBeep(1);
        if (gError) gError->PostAlert(kProgress, kNoRecorderForDisc);
    }
    // This relies on the order of the state constants: whatever ranks below kDiscStateUsable
    // refuses the write.
    return state >= kDiscStateUsable;
}

// A silent error counts as a refusal by the user, while other errors travel on to the caller.
short CRiduDORURDoc::OverwriteDVDRAM() {
    try {
        return UHardDisk::WarnBeforeWritingDVDRAM(gRecorder->GetDeviceRef()) ? kDiscStateUsable : kDiscStateNone;
    } catch (const LException& e) {
        if (e.GetErrorCode() != kSilentErr) throw;
    }
    return kDiscStateNone;
}

// The Eject command goes up the chain of command, as the user's would.
void CRiduDORURDoc::EjectForCheck() { DoCommand(kEjectCommand); }

// Judges the disc first and ejects one that cannot serve, so that WaitForDisc can ask for another.
// If the status cannot be read, the disc is treated as unusable.
short CRiduDORURDoc::CheckDisk() {
    bool writable = false, blank = false, erasable = false;
    bool usable = false;
    bool holdsVolumes = false;
    if (gRecorder->GetDiscStatus(writable, blank, erasable) == 0) {
        long freeSectors = 0;
        // Only a successful reading of no free space takes writable away; a failed query leaves it
        // standing. With writable true, blank false and 0 free sectors, the disc ends up unusable.
        if (writable && gRecorder->GetFreeSpace(&freeSectors) == 0 && freeSectors <= 0) writable = false;
        usable = writable || blank;
        if (!usable) {
            holdsVolumes = DriveHasMountedVolumes(gRecorder);
            // A DVD-RAM is written over like a disk: only with the user's
            // consent, its volumes unmounted first.
            if (gRecorder->GetMediaType() == kMediaDVDRAM) return OverwriteDVDRAM();
        }
    } else {
        usable = false;
    }
    // A disc whose audio is read from the CD in the recorder itself cannot
    // be written there.
    if (usable) {
        TDriver drive;
        drive.GetDeviceDriver(gRecorder->GetDeviceRef());
        if (UGreatestHits::DiscDataNeedsDriver(fDisc, drive)) usable = false;
    }
    if (usable && fNeedsBlankDisc && !gRecorder->IsNewDisc()) {
        EjectForCheck();
        return kDiscStateEjected;
    }
    if (usable) return kDiscStateUsable;
    if (holdsVolumes) {
        EjectForCheck();
        return kDiscStateEjected;
    }
    // Without known volumes the recorder must be held before the eject. Only a hold taken here is
    // given back, so one that WaitForDisc already took survives this check.
    bool acquiredHere = false;
    if (!fRecorderAcquired) acquiredHere = AcquireRecorder(false) == noErr;
    if (!fRecorderAcquired) return kDiscStateUnacquired;
    EjectForCheck();
    if (acquiredHere) ReleaseRecorder();
    return kDiscStateEjected;
}

// The hold is taken outside the try, so its silent error reaches the caller instead of becoming
// kDiscStateNone. The hold stays on after the return, even when the dialog is given up.
short CRiduDORURDoc::WaitForDisc(bool serverWrite) {
    if (!fRecorderAcquired) AcquireRecorder(true);
    auto kind = serverWrite ? WaitForRecorderDirector::kOrdinaryNetworkEnds : WaitForRecorderDirector::kOrdinary;
    try {
        if (WaitForRecorderDirector::RunWaitForRecorderDialog(fNeedsBlankDisc, kind, TCFString()) != 0)
            return kDiscStateNone;
    } catch (const LException& e) {
        if (e.GetErrorCode() == kSilentErr) return kDiscStateNone;
        throw;
    }
    return CheckDisk();
}

OSStatus CRiduDORURDoc::AcquireRecorder(bool withMessage) {
    if (!gRecorder) Fail(paramErr);
    OSStatus status = UDevices::AcquireDevice(gRecorder->GetDeviceRef(), true);
    // A failed attempt clears the flag as well, which is why callers test it before they acquire.
    fRecorderAcquired = status == noErr;
    if (status != noErr && withMessage) {
        if (gError) gError->PostAlert(StAcquireDeviceWithMessage::kMessageList, StAcquireDeviceWithMessage::kMessageItem);
        LException::Throw(kSilentErr);
    }
    return status;
}

void CRiduDORURDoc::ReleaseRecorder() {
    if (fRecorderAcquired && gRecorder) UDevices::ReleaseDevice(gRecorder->GetDeviceRef(), true);
    fRecorderAcquired = false;
}

// Returns whether to write disc-at-once; canUseDAO tells whether it is possible at all. On a new
// disc with the preference off, no CD-Text and every pause at 150 blocks, the result is false but
// canUseDAO is true; one pause of 0 turns the result true.
bool UseDAO(CDisc* disc, bool& canUseDAO) {
    canUseDAO = false;
    if (!disc->IsAudioDisc() || !gRecorder->CanWriteDiscAtOnce(disc)) return false;
    bool answer = gRecorder->IsNewDisc();
    canUseDAO = answer;
    if (answer) {
        auto* prefs = CKavorPrefs::Current();
        answer = prefs && prefs->GetPreferDAO();
        if (disc->GetWriteCDText()) answer = true;
        for (short i = 1; i <= disc->GetNumTracks(); ++i) {
            CTrackData* content = disc->NthTrack(i)->GetTrackData();
            if (content && content->GetTrackPause() != kStandardPause) answer = true;
        }
    }
    // This pass comes last because a single track with offline content overrules preference,
    // CD-Text and pauses, and clears both answers.
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrackData* content = disc->NthTrack(i)->GetTrackData();
        if (content && !content->IsOnline()) answer = canUseDAO = false;
    }
    return answer;
}
