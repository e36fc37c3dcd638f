// The progress of a long operation in a sheet attached to a window: a bar, a
// message line, a counter or remaining-time text and a stop button. The
// operation runs on the main thread and reports through the progress
// interface; between its reports the sheet looks, at most every 2 ticks, for
// Command-period or Escape in the event queue, unless the caller runs the
// events itself.
#pragma once

#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class CWindow;

class CProgressSheet : public CNibDialogDirector, public CProgressIndicator {
public:
    // The stop button's command.
    static constexpr long kStopCommand = 101;
    static constexpr UInt32 kCheckInterval = 2;
    static constexpr UInt32 kStringVisibleTicks = 20;
    static constexpr long kStopCountingTicks = 5;

    CProgressSheet() = default;
    // Gives the menus back and asks for the user's attention when asked to.
    ~CProgressSheet() override;

    // Loads the window and attaches it as a sheet to parent (the desktop's
    // top window when null); does not show it.
    void IProgressSheet(CWindow* parent, const TCFString& nibFile, const TCFString& windowName,
                        bool messageAsText);

    // --- The director
    // The stop button asks first when a confirmation alert is set.
    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;

    // --- The progress interface
    void CheckCancelCondition() override;
    void SetTotalToDo(long total) override;
    void UpdateProgress(long delta) override;
    void SetProgress(long value) override;
    void SetString(const TCFString& text) override;
    void SetIndString(short listID, short item) override;
    void WaitUntilStringWasVisible() override;
    void StartCounting(long start, long step) override;
    void SetCounter(long value) override;
    void UpdateCounter(long delta) override;
    void StopCounting() override;
    void SetTimer(long rate) override;
    void BringUp() override { ShowProgressSheet(true); }
    void BringDown() override { HideProgressSheet(); }

    // --- Its own
    virtual void EnableStopButton(bool enable);
    virtual void RequestInteractionWhenDone(bool request) { fRequestInteraction = request; }
    // Nothing when already shown. A modal sheet takes the menus away and
    // returns once it is drawn.
    virtual void ShowProgressSheet(bool modal);
    virtual void HideProgressSheet();
    virtual long GetTotalDone() const;
    virtual long GetTotalToDo() const { return fTotal; }
    virtual void SetStopButtonText(const TCFString& text);
    // Whether Command-period or Escape waits in the event queue; the stop
    // button acts when it does.
    virtual bool UserWantsToStop();
    virtual void UseStandardEventProcessing(bool standard) { fStandardEventProcessing = standard; }
    // The stop button asks with this alert; only confirmingItem stops.
    virtual void SetCancelConfirmationAlert(short alertID, short confirmingItem);
    virtual void PeriodicCheck();
    // Seconds left at the timer's rate; 0 without a rate.
    virtual long CalcTimerValue() const;
    virtual void UpdateTimer();

    bool IsShown() const { return fShown; }
    bool StopRequested() const { return fStopRequested; }
    CHIView GetBar() const { return fBar; }
    CHIView GetCounterText() const { return fCounterText; }
    CHIView GetMessage() const { return fMessage; }
    CHIView GetStopButton() const { return fStopButton; }

private:
    void ShowCounter(long value);
    void Redraw();

    UInt32 fLastPeriodicCheck = 0;
    bool fWaitingForFirstIdle = false;
    bool fStopRequested = false;
    bool fMessageAsText = true;
    bool fRequestInteraction = false;
    bool fModal = false;
    short fConfirmationAlert = 0;
    short fConfirmingItem = 0;
    long fCounter = 0;
    long fCounterStep = 0;
    long fCounterShown = 0;
    UInt32 fStringTime = 0;
    long fTotal = 0;
    long fLastSeconds = 0;
    long fTimerRate = 0;
    bool fStandardEventProcessing = false;
    CHIView fPicture, fStopButton, fCounterText, fMessage, fBar;
    bool fShown = false;
};
