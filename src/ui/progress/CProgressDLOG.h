// The progress window of long operations that do not run in the main
// window: a text line, a bar, a stop button and a caption that counts or
// shows the remaining time, from a 'DLOG' (7200 unless the caller names
// another of the same items). It decides when the operation lets events
// through and turns the stop button, Command-period and an optional
// confirmation into the silent stop code 1.
#pragma once

#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/dialogs/CDLOGDirector.h"

class CButton;
class CCaption;
class CControl;
class CProgressBar;

class CProgressDLOG : public CDLOGDirector, public CProgressIndicator {
public:
    static constexpr short kDefaultDialog = 7200;
    // The items of every progress dialog.
    enum : short { kTextItem = 1, kBarItem = 2, kStopItem = 3, kCaptionItem = 4 };
    // The stop button's command.
    static constexpr long kStopCommand = 101;
    // Ticks between two turns of the event loop, or looks for the stop keys.
    static constexpr UInt32 kCheckInterval = 2;
    // Ticks a text stays up before WaitUntilStringWasVisible returns.
    static constexpr UInt32 kStringVisibleTicks = 20;
    // Ticks the last counter value stays up when counting stops.
    static constexpr long kStopCountingTicks = 5;

    CProgressDLOG() = default;
    // Asks for the user's attention first when asked to.
    ~CProgressDLOG() override;

    // dialogID 0: 7200. processEvents: each progress step may run a pass of
    // the event loop; styledText: long texts are shortened in the middle.
    // A dialog without item 2 fails with the missing-resource error.
    void IProgressDLOG(short dialogID, bool processEvents, bool styledText);
    // The standard window, titled and shown modeless, for a worker thread
    // that reports through a thread-safe indicator while the event loop runs.
    void OpenForWorker(const TCFString& title, long total);

    // --- The director
    // The stop button stops at once, or after its confirmation alert.
    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;

    // --- The progress interface
    void CheckCancelCondition() override;
    void SetTotalToDo(long total) override;
    void UpdateProgress(long delta) override;
    void SetProgress(long value) override;
    void SetString(const TCFString& text) override;
    void SetIndString(short listID, short item) override;
    // Waits, without yielding, until the text has been up kStringVisibleTicks.
    void WaitUntilStringWasVisible() override;
    // The caption counts from start, shown every step.
    void StartCounting(long start, long step) override;
    void SetCounter(long value) override;
    void UpdateCounter(long delta) override;
    // Shows the last value a moment, then hides the caption.
    void StopCounting() override;
    // rate: units a second; the caption shows the remaining time, none for 0.
    void SetTimer(long rate) override;

    // --- Its own
    virtual void EnableStopButton(bool enable);
    virtual void RequestInteractionWhenDone(bool request) { fRequestInteraction = request; }
    // A modal dialog takes the menus away and returns once it is on screen.
    virtual void ShowProgressDLOG(bool modal);
    virtual void HideProgressDLOG();
    virtual long GetTotalDone() const;
    virtual long GetTotalToDo() const { return fTotal; }
    // Whether Command-period waits in the event queue; the stop button
    // flashes and acts when it does.
    virtual bool UserWantsToStop();
    // The caller runs the event loop itself: checks only raise the stop.
    virtual void UseStandardEventProcessing(bool standard) { fStandardEventProcessing = standard; }
    // The stop button asks first; only confirmingItem stops.
    virtual void SetCancelConfirmationAlert(short alertID, short confirmingItem);
    virtual void PeriodicCheck();
    // Seconds left at the timer's rate; 0 without a rate.
    virtual long CalcTimerValue() const;
    virtual void UpdateTimer();

    CProgressBar* GetBar() const { return fBar; }
    CCaption* GetCaption() const { return fCaption; }
    CButton* GetStopButton() const { return fStopButton; }
    bool StopRequested() const { return fStopRequested; }

private:
    void UpdateWindow();
    void ShowCounter(long value);

    CButton* fStopButton = nullptr;
    CProgressBar* fBar = nullptr;
    CControl* fText = nullptr;
    UInt32 fLastPeriodicCheck = 0;
    bool fWaitingForFirstIdle = false;
    bool fStopRequested = false;
    bool fProcessEvents = false;
    bool fStyledText = false;
    bool fRequestInteraction = false;
    bool fModal = false;
    short fConfirmationAlert = 0;
    short fConfirmingItem = 0;
    CCaption* fCaption = nullptr;
    long fCounter = 0;
    long fCounterStep = 0;
    long fCounterShown = 0;
    UInt32 fStringTime = 0;
    long fTotal = 0;
    long fLastSeconds = 0;
    long fTimerRate = 0;
    bool fStandardEventProcessing = false;
};
