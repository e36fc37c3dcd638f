/*
 * Runs a modal sheet that polls the recorder in its idle time. RunWaitForRecorderDialog builds the
 * sheet and stays in the modal loop while SpendTime has CheckTray set the buttons and UpdateStatus
 * judge the medium. UpdateStatus works on changes: it compares a status with the last one, shows a
 * text for it, and sets fDone once a usable medium is in. An end found by polling goes through
 * EndWait, which sends the cancel command, so fDone alone tells success from the other ends.
 */
#include "src/ui/writesheets/WaitForRecorderDirector.h"

#include "base/Clock.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UEjectKey.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr OSType kEjectButton = 'Ejec';
constexpr OSType kCloseTrayButton = 'TCls';
// The recorder may be gone by the time a usable disc ended the wait.
constexpr long kNoRecorderErr = -503;
constexpr long kDawdleTicks = 60;

WaitForRecorderDirector::NetworkEndsWaitProc sNetworkEndsWait = nullptr;

struct SheetDeleter {
    void operator()(WaitForRecorderDirector* sheet) const { delete sheet; }
};

// Recorder names come from the drive: control characters must not reach
// the terminal.
std::string PrintableUTF8(const TCFString& text) {
    char buffer[512];
    std::string line = text.UTF8(sizeof buffer - 1, buffer);
    // The cast to UInt8 keeps the bytes of multi-byte UTF-8 characters, which are 0x80 and up; as
    // signed chars they would be negative and count as control characters.
    for (char& c : line)
        if (UInt8(c) < 0x20 || c == 0x7F) c = '?';
    return line;
}

// The flags are compared as truth values, so different nonzero values are equal. UpdateStatus
// judges a medium by writable and blank, which are both compared here, so a medium taken for the
// same one cannot deserve another verdict.
bool SameMedium(const tMediaInfo& a, const tMediaInfo& b) {
    return a.mediaType == b.mediaType && bool(a.blank) == bool(b.blank) && bool(a.writable) == bool(b.writable) &&
           bool(a.erasable) == bool(b.erasable) && a.freeBlocks == b.freeBlocks;
}

} // namespace

void WaitForRecorderDirector::SetNetworkEndsWait(NetworkEndsWaitProc proc) {
    sNetworkEndsWait = proc;
}

long WaitForRecorderDirector::RunWaitForRecorderDialog(bool needsBlank, Kind kind, const TCFString& message) {
    TCFString name = gRecorder ? gRecorder->GetName() : TCFString();
    // No tape recorder exists in this build; the tape texts wait for one.
    bool tape = false;
    CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr;

    std::unique_ptr<WaitForRecorderDirector, SheetDeleter> sheet(new WaitForRecorderDirector);
    sheet->IWaitForRecorderDirector(tape, needsBlank, kind, TCFString("Kavor"), TCFString("WaitForRecorder"),
                                    message, name);
    if (parent) sheet->GetWindow()->SetSheetWindowParent(parent);
    sheet->DoModalDialog(kOKCommand);
    // The modal loop ends with a cancel both for the user and for EndWait, so its outcome says
    // nothing; the sheet is deleted on this throw as well.
    if (!sheet->IsDone()) LException::Throw(kSilentErr);
    return gRecorder ? 0 : kNoRecorderErr;
}

WaitForRecorderDirector::~WaitForRecorderDirector() {
    StopIdling();
}

void WaitForRecorderDirector::IWaitForRecorderDirector(bool tape, bool needsBlank, Kind kind,
                                                       const TCFString& nibName, const TCFString& windowName,
                                                       const TCFString& message,
                                                       const TCFString& recorderName) {
    INibDialogDirector(nibName.IsEmpty() ? TCFString("KavorMain") : nibName,
                       windowName.IsEmpty() ? TCFString("WaitForRecorder") : windowName, gApplication);
    // -1 stands for no status judged yet, so the first status counts as a change.
    fLastStatus = -1;
    fErrorGrace = kErrorGraceTicks;
    fTape = tape;
    fNeedsBlank = needsBlank;
    fKind = kind;

    CNibDialog* dialog = GetNibDialog();
    CHIView name = dialog->FindHIViewByID('Rnam', 0, false);
    // The name and message views may be absent from the nib; an unknown recorder name leaves the
    // nib's own text in place.
    if (!name.IsNull() && !recorderName.IsEmpty()) name.SetStaticText(recorderName);
    CHIView copy = dialog->FindHIViewByID('Rcpy', 0, false);
    if (!copy.IsNull()) copy.SetStaticText(message);
    dialog->SetCancelHIButton('not!', 0);
    fStatus = dialog->FindHIViewByID('Wtxt', 0, true);
    fEject = dialog->FindHIViewByID(kEjectButton, 0, true);
    fCloseTray = dialog->FindHIViewByID(kCloseTrayButton, 0, true);
    fRecorderName = recorderName;

    // Presses before the sheet came up are not the user's answer to it.
    UEjectKey::WasEjectKeyPressed();
    CheckTray();
    if (gRecorder) {
        if (fKind == kNetwork) {
            // Hiding the controls is not enough: without this flag AdjustEjectButton would show
            // one of them again at the next tray change.
            fEjectControlsOff = true;
            fEject.Hide();
            fCloseTray.Hide();
        }
        // A usable disc already in: the first periodic check sees it again
        // and closes the sheet, which the user then sees only briefly.
        if (UpdateStatus(gRecorder->TestUnitReady()) && fLastStatus == kUnitReady) fLastStatus = -1;
    }
    fNextCheck = TickCount() + kCheckTicks;
    StartIdling();
}

// Turns the two buttons into the director's own commands. In the network's wait they are still
// answered with noErr, so a press is swallowed and not passed on.
OSStatus WaitForRecorderDirector::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef,
                                                   EventRef event) {
    switch (command.commandID) {
    case kEjectButton:
        if (fKind != kNetwork) DoCommand(kEjectCommand);
        return noErr;
    case kCloseTrayButton:
        if (fKind != kNetwork) DoCommand(kCloseTrayCommand);
        return noErr;
    default:
        return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
}

// Returns true for a usable medium or when there is no recorder any more; only the first sets
// fDone.
bool WaitForRecorderDirector::UpdateStatus(long status) {
    // A disc swapped for another between two checks leaves a drive ready
    // throughout (a recorder of another machine reports no open tray at
    // all): a ready drive's medium is looked at again whenever it changed.
    const bool stillReady = status == kUnitReady && fLastStatus == kUnitReady;
    // An unchanged status needs no work, which also keeps a drive that goes on failing from being
    // told to eject at each check.
    if (status == fLastStatus && !stillReady) return false;
    fLastStatus = status;
    if (!gRecorder) return true;

    if (status == kUnitReady) {
        tMediaInfo info = gRecorder->GetMediaInfo();
        // In the network's wait an unusable disc stays in the drive, and later checks end here
        // until the medium changes.
        if (stillReady && SameMedium(info, fLastMedium)) return false;
        fLastMedium = info;
        if (info.writable && (!fNeedsBlank || info.blank)) {
            fDone = true;
            return true;
        }
        // Without a network wait the disc is sent out by command; the wait then goes on with the
        // status that follows.
        if (fKind != kNetwork) DoCommand(kEjectCommand);
        return false;
    }

    // A drive that is spinning a disc up may report an error for a moment:
    // only one that keeps doing so counts as failing.
    bool failing = false;
    if (status == kUnitError) {
        if (!fErrorTiming) {
            fErrorTiming = true;
            fErrorSince = TickCount();
        }
        // With errors from tick 1000 and a grace of 120, the check at 1060 still counts as busy,
        // and the one at 1120 as failing.
        if (TickCount() - fErrorSince < fErrorGrace) {
            status = kUnitBusy;
            // Recording busy instead of the error makes the next error look like a change, so it
            // passes the early return above and the grace time can run out.
            fLastStatus = kUnitBusy;
        } else {
            failing = true;
        }
    } else {
        fErrorTiming = false;
    }

    switch (status) {
    case kUnitNoMedium:
    case kUnitError:
        // An error that outlasted the grace shows the same text as an empty drive.
        ShowStatus(fTape ? kTapeNoMediumItem : fNeedsBlank ? kNoBlankMediumItem : kNoMediumItem);
        break;
    case kUnitBusy:
        ShowStatus(fTape ? kTapeBusyItem : kBusyItem);
        break;
    default:
        break;
    }
    if (failing && fKind != kNetwork) gRecorder->Eject();
    return false;
}

void WaitForRecorderDirector::SpendTime(const EventRecord&) {
    // The signed difference keeps the order right when the tick count wraps: with fNextCheck at 5
    // and the count at 0xFFFFFFFE it is -7, so the check is not yet due.
    if (SInt32(TickCount() - fNextCheck) < 0) return;
    // The next check is timed from now, not from the missed deadline, so a long delay does not
    // cause a burst of checks.
    fNextCheck = TickCount() + kCheckTicks;
    CheckTray();
    if (!gRecorder) {
        EndWait();
        return;
    }
    if (UpdateStatus(gRecorder->TestUnitReady())) {
        EndWait();
        return;
    }
    // The callback gets true for the network's own wait and false for an ordinary one it may end;
    // kOrdinary never asks it.
    if ((fKind == kNetwork || fKind == kOrdinaryNetworkEnds) && sNetworkEndsWait &&
        sNetworkEndsWait(fKind == kNetwork)) {
        EndWait();
        return;
    }
    // The key is polled before the kind is looked at, so it is read in the network's wait too,
    // where a press has no effect.
    if (UEjectKey::WasEjectKeyPressed() && fKind != kNetwork) {
        short status = gRecorder->TestUnitReady();
        // This range relies on the numeric order of the unit status constants; a status outside it
        // ignores the key.
        if (status >= kUnitReady && status <= kUnitBusy)
            DoCommand(status == kUnitNoMedium ? kCloseTrayCommand : kEjectCommand);
    }
}

void WaitForRecorderDirector::Dawdle(long* maxSleep) {
    CNibDialogDirector::Dawdle(maxSleep);
    // Caps the sleep so that SpendTime gets its turn about once a second even when no events
    // arrive.
    if (maxSleep && *maxSleep > kDawdleTicks) *maxSleep = kDawdleTicks;
}

void WaitForRecorderDirector::CheckTray() {
    bool present = gRecorder != nullptr;
    // The tray counts as open whenever the drive reports no medium; a missing recorder counts as
    // closed.
    bool open = present && gRecorder->TestUnitReady() == kUnitNoMedium;
    if (open == fTrayOpen && present == fRecorderPresent) return;
    fTrayOpen = open;
    fRecorderPresent = present;
    AdjustEjectButton();
}

void WaitForRecorderDirector::AdjustEjectButton() {
    if (fEjectControlsOff) return;
    fEject.SetVisible(!fTrayOpen);
    fCloseTray.SetVisible(fTrayOpen);
}

void WaitForRecorderDirector::ShowStatus(short item) {
    // fShownItem starts at 0, which is none of the items, so the first text is shown; after that a
    // repeated item writes no second line to the terminal.
    if (item == fShownItem) return;
    fShownItem = item;
    TCFString text(kStatusStrings, item);
    fStatus.SetStaticText(text);
    // Nobody may be watching the sheet (a headless run): the terminal hears
    // what it says.
    std::string line =
        "wait for recorder " + PrintableUTF8(fRecorderName) + ": " + PrintableUTF8(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void WaitForRecorderDirector::EndWait() {
    // Idling stops first, so that no further check runs while the sheet is closing. The destructor
    // stops it too, for a sheet the user cancelled.
    StopIdling();
    DoCommand(kCancelCommand);
}
