/*
 * Shows a long operation's progress and turns a wish to stop into a failure that unwinds the
 * operation. Reports move the bar or the counter and then usually pass through PeriodicCheck,
 * which looks for a stop, so a report can leave by an exception. A stop from the button is only
 * recorded in fStopRequested by DoCommand; CheckCancelCondition or PeriodicCheck acts on it later.
 * IProgressSheet must come first, as it finds the controls that the other methods use. The bar's
 * value is the one record of work done, and the remaining time is derived from it.
 */
#include "src/ui/writesheets/CProgressSheet.h"

#include "base/Clock.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"

#include <cstdlib>

namespace {

// Passes of the event loop that let a modal sheet come up.
constexpr int kModalStartPasses = 3;
constexpr long kNoTimeout = -1;

// Handles one event with the given sleep time; without an application it does nothing, so callers'
// loops need their own way out.
void RunEventPass(long sleep) {
    if (!gApplication) return;
    gSleepTime = sleep;
    gApplication->Process1Event();
}

} // namespace

CProgressSheet::~CProgressSheet() {
    // Covers a modal sheet destroyed while still up, as after a failure; HideProgressSheet clears
    // fShown, so the menus are not enabled a second time.
    if (fModal && fShown && gBartender) EnableTheMenus();
    if (fRequestInteraction) {
        // An exception must not leave the destructor, which may itself be running because of one.
        try {
            UMessenger::RequestInteraction(false, kNoTimeout);
        } catch (...) {
            // Nobody to tell: the work is done all the same.
        }
    }
}

void CProgressSheet::IProgressSheet(CWindow* parent, const TCFString& nibFile, const TCFString& windowName,
                                    bool messageAsText) {
    INibDialogDirector(nibFile, windowName, gApplication);
    fMessageAsText = messageAsText;
    fConfirmationAlert = 0;
    fConfirmingItem = 0;
    fTimerRate = 0;
    fLastSeconds = 0;
    fLastPeriodicCheck = 0;
    fStringTime = 0;
    fStandardEventProcessing = false;
    fRequestInteraction = false;
    fShown = false;
    if (!parent && gDesktop) parent = gDesktop->GetTopWindow();
    if (parent) GetWindow()->SetSheetWindowParent(parent);

    CNibDialog* dialog = GetNibDialog();
    fPicture = dialog->FindHIViewByID('Pict', 0, false);
    // A window may lack this button; the later uses test it for null.
    fStopButton = dialog->FindHIViewByID('not!', 0, false);
    fCounterText = dialog->FindHIViewByID('Cntr', 0, true);
    fMessage = dialog->FindHIViewByID('Titl', 0, true);
    fBar = dialog->FindHIViewByID('Prog', 0, true);
    // The text stays hidden until StartCounting or a nonzero SetTimer rate shows it.
    fCounterText.Hide();
}

// --- The director

// The stop button never ends the dialog: the operation sees the request at
// its next check and ends itself.
void CProgressSheet::DoCommand(long command) {
    if (command != kStopCommand) {
        CNibDialogDirector::DoCommand(command);
        return;
    }
    if (fConfirmationAlert == 0) {
        fStopRequested = true;
        return;
    }
    // The answer replaces the flag, so declining also withdraws an earlier request.
    fStopRequested = UMessenger::PresentAlert(fConfirmationAlert, fConfirmingItem) == fConfirmingItem;
}

void CProgressSheet::Dawdle(long* maxSleep) {
    CNibDialogDirector::Dawdle(maxSleep);
    // Releases the loop in ShowProgressSheet that waits for the first idle pass.
    fWaitingForFirstIdle = false;
}

// --- The progress interface

// A program that is ending stops what shows progress, as the stop button
// would.
void CProgressSheet::CheckCancelCondition() {
    if (fStopRequested || (gApplication && gApplication->IsTerminating())) Fail(kSilentErr);
}

void CProgressSheet::SetTotalToDo(long total) {
    fTotal = total;
    // A total of 0 or less gives an empty range and an indeterminate bar, while fTotal keeps the
    // value as passed.
    fBar.SetMaximum(SInt32(total > 0 ? total : 0));
    Boolean indeterminate = total <= 0;
    fBar.SetData(kControlProgressBarIndeterminateTag, kControlNoPart, sizeof indeterminate, &indeterminate);
    Redraw();
}

void CProgressSheet::UpdateProgress(long delta) {
    fBar.SetValue(SInt32(fBar.GetValue() + delta));
    UpdateTimer();
    PeriodicCheck();
}

void CProgressSheet::SetProgress(long value) {
    fBar.SetValue(SInt32(value));
    UpdateTimer();
    PeriodicCheck();
}

void CProgressSheet::SetString(const TCFString& text) {
    if (fMessageAsText)
        fMessage.SetStaticText(text);
    else
        fMessage.SetTitle(text);
    // Drawn at once, because the operation holds the main thread; the time is taken afterwards, so
    // the drawing does not count towards the visible time.
    Redraw();
    fStringTime = TickCount();
}

void CProgressSheet::SetIndString(short listID, short item) {
    SetString(TCFString(listID, item));
}

void CProgressSheet::WaitUntilStringWasVisible() {
    // The unsigned difference survives a wrap of the tick count. A string set at tick 100 holds
    // the caller until tick 120, and no events are handled meanwhile.
    while (TickCount() - fStringTime < kStringVisibleTicks)
        Delay(1, nullptr);
}

void CProgressSheet::StartCounting(long start, long step) {
    fCounter = start;
    fCounterStep = step;
    // Pretends that a value one step back was shown, so the first value passes SetCounter's test:
    // start 0 with step 10 gives -10, and the distance of 10 is not below the step.
    fCounterShown = start - step;
    fCounterText.Show();
    SetCounter(start);
}

void CProgressSheet::SetCounter(long value) {
    fCounter = value;
    // Values closer than a step to the shown one are stored but neither drawn nor followed by a
    // check. With step 10 and 20 shown, 25 is skipped and 30 drawn; the absolute distance lets the
    // counter run downwards too.
    if (std::labs(value - fCounterShown) < fCounterStep) return;
    ShowCounter(value);
    PeriodicCheck();
}

void CProgressSheet::UpdateCounter(long delta) {
    SetCounter(fCounter + delta);
}

// The last value is always shown, for a moment, before the text goes.
void CProgressSheet::StopCounting() {
    // Moves the shown value one step away, so that SetCounter draws the final value however close
    // it was to the last one drawn.
    fCounterShown = fCounter - fCounterStep;
    SetCounter(fCounter);
    UEvents::Wait(kStopCountingTicks);
    fCounterText.Hide();
    Redraw();
}

void CProgressSheet::SetTimer(long rate) {
    // Forgets the last estimate, so that one equal to it is written again under the new rate.
    fLastSeconds = 0;
    fTimerRate = rate;
    UpdateTimer();
    fCounterText.SetVisible(rate != 0);
}

// --- Its own

void CProgressSheet::EnableStopButton(bool enable) {
    if (fStopButton.IsNull()) return;
    fStopButton.SetActive(enable);
}

void CProgressSheet::ShowProgressSheet(bool modal) {
    if (fShown) return;
    fModal = modal;
    CWindow* window = GetWindow();
    window->SetModal(modal);
    if (modal)
        for (int pass = 0; pass < kModalStartPasses; ++pass)
            RunEventPass(0);
    BeginDialog(0);
    // In front, the sheet's director joins the chain that is given idle
    // time, which tells when the sheet is up.
    window->Select();
    Redraw();
    // Drops a request left from before the sheet came up, so it cannot stop the new operation.
    fStopRequested = false;
    if (modal) {
        if (gBartender) DisableTheMenus();
        fWaitingForFirstIdle = true;
        // The first idle pass means the sheet is on screen.
        while (fWaitingForFirstIdle && gApplication && window->IsVisible())
            RunEventPass(1);
    }
    fShown = true;
}

void CProgressSheet::HideProgressSheet() {
    if (!fShown) return;
    if (fModal && gBartender) EnableTheMenus();
    CWindow* window = GetWindow();
    // A sheet without a parent was shown as an ordinary window and is hidden as one.
    if (window->GetSheetWindowParent())
        window->HideSheetWindow();
    else
        window->Hide();
    fShown = false;
}

long CProgressSheet::GetTotalDone() const {
    return fBar.GetValue();
}

void CProgressSheet::SetStopButtonText(const TCFString& text) {
    if (!fStopButton.IsNull()) fStopButton.SetTitle(text);
}

bool CProgressSheet::UserWantsToStop() {
    bool abort = UEvents::AbortInQueue();
    // The click leads to the stop command, which may ask for confirmation; the result still only
    // tells that the keys were pressed, not that the user agreed.
    if (abort && !fStopButton.IsNull()) fStopButton.SimulateClick(0);
    return abort;
}

void CProgressSheet::SetCancelConfirmationAlert(short alertID, short confirmingItem) {
    fConfirmationAlert = alertID;
    fConfirmingItem = confirmingItem;
}

// Command-period goes through the stop button, and so through its
// confirmation: a user who declines there goes on working.
void CProgressSheet::PeriodicCheck() {
    // Here the caller handles the events, so the queue is left alone and only the recorded request
    // is looked at.
    if (fStandardEventProcessing) {
        CheckCancelCondition();
        return;
    }
    UInt32 now = TickCount();
    // After a check at tick 100, tick 102 is still skipped and 103 checks again.
    if (now - fLastPeriodicCheck <= kCheckInterval) return;
    // Without a stop button the keys alone stop the work; with one, its command must also have set
    // the flag.
    if (UserWantsToStop() && (fStopButton.IsNull() || fStopRequested)) Fail(kSilentErr);
    fLastPeriodicCheck = now;
}

long CProgressSheet::CalcTimerValue() const {
    // Whole seconds, rounded towards zero: a total of 1000 with 400 done at rate 50 leaves 600 /
    // 50 = 12.
    return fTimerRate == 0 ? 0 : (fTotal - GetTotalDone()) / fTimerRate;
}

void CProgressSheet::UpdateTimer() {
    if (fTimerRate == 0) return;
    long seconds = CalcTimerValue();
    // Unchanged seconds are not drawn again, and a negative estimate, from more done than the
    // total, keeps the last text. 125 seconds show as 02:05.
    if (seconds == fLastSeconds || seconds < 0) return;
    fLastSeconds = seconds;
    fCounterText.SetStaticText(
        TCFString::CFPrintf(TCFString("%02d:%02d"), int(seconds / 60), int(seconds % 60)));
}

void CProgressSheet::ShowCounter(long value) {
    fCounterText.SetStaticText(TCFString::Int(value));
    fCounterShown = value;
}

void CProgressSheet::Redraw() {
    if (CWindow* window = GetWindow()) window->Update();
}
