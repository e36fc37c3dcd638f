// The progress display of the main window: a bar with a line of text above
// it, a remaining-time text at the right of that line and an optional stage
// line below. The display is kept as state (the bar's value, the texts and
// what shows); the window's views read it when there are windows to draw in.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CThermometer {
public:
    // The bar's full scale.
    static constexpr long kBarMaximum = 2000;
    // How far the bar and texts move up while the stage line shows.
    static constexpr long kStageShift = -5;

    // bounds: the bar's rectangle; its width decides when the bar moves.
    explicit CThermometer(const Rect* bounds);
    ~CThermometer();
    CThermometer(const CThermometer&) = delete;
    CThermometer& operator=(const CThermometer&) = delete;

    virtual void DrawThermometer(Rect* area);
    // rate: units of work per second for the remaining time.
    virtual void SetTimer(short rate);
    virtual void UpdateThermometer(long total, long done);
    virtual void AbsoluteUpdate(long done);
    virtual void IncrementalUpdate(long delta);
    // A negative total makes the bar indeterminate; 0 shows it full.
    virtual void SetTotalToDo(long total);
    virtual void SetString(const TCFString& text);
    // Progress keeps counting but the bar stays until the next text or total.
    virtual void DelayIncrementalUpdate();
    virtual void SetStageString(const TCFString& text);
    virtual void HideThermometer();
    virtual void ShowThermometer();

    // What the display shows.
    SInt32 GetTotal() const { return fTotal; }
    SInt32 GetDone() const { return fDone; }
    long GetBarValue() const { return fBarValue; }
    bool IsIndeterminate() const { return fIndeterminate; }
    const TCFString& GetText() const { return fText; }
    const TCFString& GetTimerText() const { return fTimerText; }
    bool IsTimerVisible() const { return fTimerVisible; }
    const TCFString& GetStageText() const { return fStageText; }
    bool IsStageVisible() const { return fStageVisible; }
    // 0, or kStageShift while the stage line shows.
    long GetStageShift() const { return fStageShift; }
    bool IsHidden() const { return fHidden; }

private:
    void ShowTimer(long seconds);

    short fLastBarPosition = 0;
    SInt32 fTotal = 0;
    SInt32 fDone = 0;
    short fTimerRate = 0;
    bool fTimerOn = false;
    short fLastSeconds = 0;
    bool fImmediateUpdate = true;
    TCFString fText;
    long fBarWidth;
    long fBarValue = 0;
    bool fIndeterminate = false;
    TCFString fTimerText;
    bool fTimerVisible = false;
    TCFString fStageText;
    bool fStageVisible = false;
    long fStageShift = 0;
    bool fHidden = false;
};
