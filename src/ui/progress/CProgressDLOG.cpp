/*
 * Shows the progress of a long operation and gives the user a way to stop it. IProgressDLOG must
 * come first: it finds the bar, which later methods use without a test, while the text, stop
 * button and caption may be missing. Progress calls update the display and then reach
 * PeriodicCheck, which may run the event loop. The stop command only sets fStopRequested; a later
 * check turns it into the silent failure, raised inside the working code's own progress call.
 */
#include "src/ui/progress/CProgressDLOG.h"

#include "base/Clock.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CCaption.h"
#include "src/ui/progress/CProgressBar.h"

#include <cstdlib>

namespace {

// The caption's text: the system font at 12 points, plain, and flush right.
constexpr short kCaptionSize = 12;
constexpr short kFlushRight = -1;
// Passes of the event loop that let a modal dialog come up.
constexpr int kModalStartPasses = 3;
// No limit on the wait for the user's attention.
constexpr long kNoTimeout = -1;

// The sleep travels in a global, so it is set anew for each pass: 0 during work, 1 while
// ShowProgressDLOG waits for the first idle.
void RunEventPass(long sleep) {
    if (!gApplication) return;
    gSleepTime = sleep;
    gApplication->Process1Event();
}

} // namespace

CProgressDLOG::~CProgressDLOG() {
    if (fRequestInteraction) {
        try {
            UMessenger::RequestInteraction(false, kNoTimeout);
        } catch (...) {
            // Nobody to tell: the work is done all the same.
        }
    }
    // A modal dialog destroyed without HideProgressDLOG still gives the menus back.
    if (fModal && gBartender) EnableTheMenus();
}

void CProgressDLOG::IProgressDLOG(short dialogID, bool processEvents, bool styledText) {
    fProcessEvents = processEvents;
    fStyledText = styledText;
    fStandardEventProcessing = false;
    fConfirmationAlert = 0;
    fTimerRate = 0;
    fLastSeconds = 0;
    fModal = false;
    {
        StStaticTextAsControls asControls;
        IDLOGDirector(dialogID == 0 ? kDefaultDialog : dialogID, gApplication, false);
    }
    fText = dynamic_cast<CControl*>(FindViewByID(kTextItem));
    // The casts give null for a missing item or one of another type. Only the bar is required.
    fBar = FailNILRes(dynamic_cast<CProgressBar*>(FindViewByID(kBarItem)));
    fStopButton = dynamic_cast<CButton*>(FindViewByID(kStopItem));
    fCaption = dynamic_cast<CCaption*>(FindViewByID(kCaptionItem));
    if (!fCaption) return;
    fCaption->Hide();
    fCaption->SetJustification(kFlushRight);
    fCaption->SetTextInfo(0, kCaptionSize, normal, srcOr);
    fCaption->SetThemeFontID(kThemeSystemFont);
    fCaption->SetImmediateUpdate(true);
}

void CProgressDLOG::OpenForWorker(const TCFString& title, long total) {
    IProgressDLOG(0, true, true);
    if (CDialog* window = GetDialog()) window->SetTitle(title);
    SetTotalToDo(total);
    ShowProgressDLOG(false);
    // Has to follow IProgressDLOG, which turns this off.
    UseStandardEventProcessing(true);
}

// --- The director

void CProgressDLOG::DoCommand(long command) {
    if (command != kStopCommand) {
        CDLOGDirector::DoCommand(command);
        return;
    }
    if (fConfirmationAlert == 0) {
        fStopRequested = true;
        return;
    }
    // Declining also clears a stop that was asked for earlier.
    fStopRequested = UMessenger::PresentAlert(fConfirmationAlert, fConfirmingItem) == fConfirmingItem;
}

void CProgressDLOG::Dawdle(long* maxSleep) {
    CDLOGDirector::Dawdle(maxSleep);
    // Ends the waiting loop in ShowProgressDLOG.
    fWaitingForFirstIdle = false;
}

// --- The progress interface

// A program that is ending stops what shows progress, as the stop button
// would.
void CProgressDLOG::CheckCancelCondition() {
    if (fStopRequested || (gApplication && gApplication->IsTerminating())) Fail(kSilentErr);
}

void CProgressDLOG::SetTotalToDo(long total) {
    fTotal = total;
    fBar->SetTotalToDo(total);
    UpdateWindow();
}

void CProgressDLOG::UpdateProgress(long delta) {
    // The bar goes first because the timer reads the amount done from it; the check goes last
    // because it may fail, and the display is then already up to date.
    fBar->IncrementalUpdate(delta);
    UpdateTimer();
    PeriodicCheck();
}

void CProgressDLOG::SetProgress(long value) {
    fBar->AbsoluteUpdate(value);
    UpdateTimer();
    PeriodicCheck();
}

void CProgressDLOG::SetString(const TCFString& text) {
    if (auto* styled = dynamic_cast<CStaticTextControl*>(fText); styled && fStyledText)
        styled->SetTitle(text, truncMiddle);
    else if (fText)
        fText->SetTitle(text);
    UpdateWindow();
    // Taken after the window is painted, so the waiting time counts from when the text could be
    // seen.
    fStringTime = TickCount();
}

void CProgressDLOG::SetIndString(short listID, short item) {
    SetString(TCFString(listID, item));
}

// A text set at tick 100 holds the caller until tick 120. The unsigned difference stays right when
// the tick count wraps.
void CProgressDLOG::WaitUntilStringWasVisible() {
    while (TickCount() - fStringTime < kStringVisibleTicks) Delay(1, nullptr);
}

void CProgressDLOG::StartCounting(long start, long step) {
    fCounter = start;
    fCounterStep = step;
    // Puts the shown value one step back so that SetCounter shows the start. With start 0 and step
    // 10 it is -10: 0 is shown, 1 to 9 are passed over, 10 is shown.
    fCounterShown = start - step;
    if (fCaption) fCaption->Show();
    SetCounter(start);
}

void CProgressDLOG::SetCounter(long value) {
    fCounter = value;
    // The distance is absolute, so counting down works too. A value passed over also skips the
    // periodic check.
    if (std::labs(value - fCounterShown) < fCounterStep) return;
    ShowCounter(value);
    PeriodicCheck();
}

void CProgressDLOG::ShowCounter(long value) {
    if (fCaption) fCaption->SetValue(value);
    fCounterShown = value;
}

void CProgressDLOG::UpdateCounter(long delta) {
    SetCounter(fCounter + delta);
}

void CProgressDLOG::StopCounting() {
    if (!fCaption) return;
    // Forces the last value out although it may lie within a step: at 47, with 40 shown and step
    // 10, this becomes 37 and 47 is drawn.
    fCounterShown = fCounter - fCounterStep;
    SetCounter(fCounter);
    UEvents::Wait(kStopCountingTicks);
    fCaption->Hide();
    UpdateWindow();
}

void CProgressDLOG::SetTimer(long rate) {
    fLastSeconds = 0;
    fTimerRate = rate;
    // Sets the text before the caption is shown, so it does not come up with an old one.
    UpdateTimer();
    if (!fCaption) return;
    if (rate != 0)
        fCaption->Show();
    else
        fCaption->Hide();
}

// --- Its own

void CProgressDLOG::EnableStopButton(bool enable) {
    if (!fStopButton) return;
    if (enable)
        fStopButton->Activate();
    else
        fStopButton->Deactivate();
}

void CProgressDLOG::ShowProgressDLOG(bool modal) {
    fModal = modal;
    // A stop asked for while the dialog comes up, in the passes below, is
    // kept: the dialog is the front one from here on.
    fStopRequested = false;
    CWindow* window = GetWindow();
    window->SetModal(modal);
    window->Select();
    if (modal)
        for (int pass = 0; pass < kModalStartPasses; ++pass) RunEventPass(0);
    BeginDialog(0);
    window->Update();
    if (!modal) return;
    if (gBartender) DisableTheMenus();
    fWaitingForFirstIdle = true;
    // The first idle pass means the dialog is on screen.
    while (fWaitingForFirstIdle && gApplication && window->IsVisible()) RunEventPass(1);
}

void CProgressDLOG::HideProgressDLOG() {
    if (fModal && gBartender) EnableTheMenus();
    GetWindow()->Hide();
}

long CProgressDLOG::GetTotalDone() const {
    return fBar->GetTotalDone();
}

bool CProgressDLOG::UserWantsToStop() {
    bool abort = UEvents::AbortInQueue();
    if (abort && fStopButton) {
        fStopButton->Prepare();
        fStopButton->SimulateClick();
    }
    // Tells only that the keys were pressed, not that the user confirmed; PeriodicCheck looks at
    // fStopRequested for that.
    return abort;
}

void CProgressDLOG::SetCancelConfirmationAlert(short alertID, short confirmingItem) {
    fConfirmationAlert = alertID;
    fConfirmingItem = confirmingItem;
}

void CProgressDLOG::PeriodicCheck() {
    if (fStandardEventProcessing) {
        CheckCancelCondition();
        return;
    }
    UInt32 now = TickCount();
    // More than the interval must pass: after a check at tick 100 the next is due at 103.
    bool due = now - fLastPeriodicCheck > kCheckInterval;
    if (fProcessEvents) {
        if (due) {
            RunEventPass(0);
            fLastPeriodicCheck = now;
        }
        // Looked at on each call, not just when a pass was due. In the background the request is
        // kept and acted on once the program is in front again.
        if (!gInBackground) CheckCancelCondition();
        return;
    }
    // Here no events are processed, so the queue itself is searched for Command-period.
    if (!due) return;
    // Command-period goes through the stop button, and so through its
    // confirmation: a user who declines there goes on working.
    if (UserWantsToStop() && (!fStopButton || fStopRequested)) Fail(kSilentErr);
    fLastPeriodicCheck = now;
}

long CProgressDLOG::CalcTimerValue() const {
    // With 400 done of 1000 at 10 a second, 60 seconds are left. The result is negative once more
    // than the total is done.
    return fTimerRate == 0 ? 0 : (fTotal - GetTotalDone()) / fTimerRate;
}

void CProgressDLOG::UpdateTimer() {
    if (fTimerRate == 0) return;
    long seconds = CalcTimerValue();
    // Redraws only when the second changes; a negative rest leaves the last time standing.
    if (seconds == fLastSeconds || seconds < 0) return;
    fLastSeconds = seconds;
    // 125 seconds show as 02:05; minutes do not turn into hours, so 3600 shows as 60:00.
    if (fCaption) fCaption->SetDescriptor(TCFString::CFPrintf(TCFString("%02d:%02d"), int(seconds / 60), int(seconds % 60)));
}

void CProgressDLOG::UpdateWindow() {
    if (CWindow* window = GetWindow()) window->Update();
}
