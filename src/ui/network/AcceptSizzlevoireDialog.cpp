/*
 * Asks the user to accept or refuse a remote request, with a countdown that answers for an absent
 * user. The static entry point builds the dialog, fixes a deadline in ticks and blocks in the
 * modal loop. Meanwhile SpendTime, called repeatedly, compares the clock with the deadline, asks
 * the callback whether the client is gone and refreshes the seconds shown. Both automatic endings
 * go through Press, so they finish the dialog with the same commands as its buttons.
 */
#include "src/ui/network/AcceptSizzlevoireDialog.h"

#include "base/Clock.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"

#include <memory>

namespace {

constexpr short kNetworkStrings = 8121;
constexpr short kMessageItem = 30;
constexpr short kCountdownItem = 31;
constexpr UInt32 kTicksPerSecond = 60;
constexpr UInt32 kCheckTicks = 2;

} // namespace

long AcceptSizzlevoireDialog::GetTimeout() {
    long seconds = kDefaultTimeout;
    CPreferences::RestoreNamedSInt32(seconds, TCFString("KavorAnywhere acceptance timeout"));
    // A negative preference falls back to 10 seconds, while 0 is kept and means no deadline.
    return seconds < 0 ? kDefaultTimeout : seconds;
}

bool AcceptSizzlevoireDialog::RunAcceptSizzlevoireDialog(CWindow* parent, const TCFString& userName,
                                                         const TCFString& hostName, const TCFString& discName,
                                                         const TCFString& recorderName,
                                                         ConnectionDeadProc connectionDead, void* deadArgument) {
    std::unique_ptr<AcceptSizzlevoireDialog> dialog(new AcceptSizzlevoireDialog);
    dialog->INibDialogDirector(TCFString("RecorderSettings"), TCFString("AcceptKavorAnywhere"), gApplication);
    dialog->fUserName = userName;
    dialog->fHostName = hostName;
    dialog->fDiscName = discName;
    dialog->fRecorderName = recorderName;
    dialog->fConnectionDead = connectionDead;
    dialog->fDeadArgument = deadArgument;
    dialog->fMessage = TCFString(kNetworkStrings, kMessageItem);
    dialog->fCountdown = TCFString(kNetworkStrings, kCountdownItem);
    CNibDialog* window = dialog->GetNibDialog();
    dialog->fText = window->FindHIViewByID('Text', 0, true);
    window->SetDefaultHIButton('ok  ', 0);
    window->SetCancelHIButton('not!', 0);

    long timeout = GetTimeout();
    // Noted so that SpendTime rewrites the text only when the number differs.
    dialog->fSecondsShown = SInt32(timeout);
    dialog->UpdateDisplay(timeout);
    if (parent) dialog->GetWindow()->SetSheetWindowParent(parent);
    // In ticks: 10 seconds lie 600 ticks ahead. With a timeout of 0, fDeadline stays 0, which
    // SpendTime reads as no deadline.
    if (timeout != 0) dialog->fDeadline = UInt32(TickCount()) + UInt32(timeout) * kTicksPerSecond;
    // Started last, since SpendTime relies on the deadline, the callback and the text view set
    // above.
    dialog->StartRepeating();
    return dialog->DoModalDialog(kOKCommand) == kOKCommand;
}

AcceptSizzlevoireDialog::~AcceptSizzlevoireDialog() { StopRepeating(); }

// In the background the dialog ends without a click nobody would see.
void AcceptSizzlevoireDialog::Press(OSType button, long command) {
    // Stopped first, so that SpendTime cannot press a second time while the dialog is ending.
    StopRepeating();
    if (gInBackground) {
        EndDialog(command, false);
        return;
    }
    CHIView view = GetNibDialog()->FindHIViewByID(button, 0, false);
    if (view.IsNull())
        EndDialog(command, false);
    else
        view.SimulateClick(0);
}

void AcceptSizzlevoireDialog::SpendTime(const EventRecord&) {
    UInt32 now = UInt32(TickCount());
    // The signed difference survives the wrap of the tick counter: with the deadline at 0xFFFFFFFB
    // and now at 5 it is 10, so time is up although now is the smaller number.
    if (fDeadline != 0 && SInt32(now - fDeadline) >= 0) return Press('ok  ', kOKCommand);
    if (fConnectionDead && fConnectionDead(fDeadArgument)) return Press('not!', kCancelCommand);
    // The client check above runs on each call even without a deadline; only the countdown is held
    // to once in more than two ticks.
    if (fDeadline == 0 || now - fLastCheck <= kCheckTicks) return;
    fLastCheck = now;
    // Adding 1 keeps the last second at 1 rather than 0: 599 ticks left show 10, and 59 show 1.
    long left = long((fDeadline - now) / kTicksPerSecond + 1);
    if (left != fSecondsShown) {
        UpdateDisplay(left);
        fSecondsShown = SInt32(left);
    }
}

void AcceptSizzlevoireDialog::UpdateDisplay(long secondsLeft) {
    TCFString text = fMessage.PlugParams(fUserName, fHostName, fRecorderName, fDiscName);
    // Zero stands for no time limit here, so the countdown sentence is left out.
    if (secondsLeft != 0) text += fCountdown.PlugParams(TCFString::Int(secondsLeft));
    // Text that is already on show is not set again, which spares a redraw.
    if (fText.IsNull() || fText.GetStaticText() == text) return;
    fText.SetStaticText(text);
}
