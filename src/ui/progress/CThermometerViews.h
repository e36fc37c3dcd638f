// A thermometer shown in a window: four system views (the bar, the text
// above it, the remaining time at the right of that text and the stage line
// below) that show what the thermometer holds, made in the window of the
// pane that asks for them and owned here alone, so that they leave the
// window with the thermometer.
#pragma once

#include "carbon/hiview/HIView.h"
#include "src/ui/CThermometer.h"

class CPane;

class CThermometerViews : public CThermometer {
public:
    // Heights and gaps of the texts around the bar, in points.
    static constexpr short kTextAboveBar = 17;
    static constexpr short kTextGap = 3;
    static constexpr short kTimerWidth = 40;
    static constexpr short kStageDrop = 27;

    // barBounds: the bar's rectangle in the window of pane.
    CThermometerViews(const Rect* barBounds, CPane* pane);
    ~CThermometerViews();

    void SetTimer(short rate) override;
    void UpdateThermometer(long total, long done) override;
    void SetTotalToDo(long total) override;
    void SetString(const TCFString& text) override;
    void SetStageString(const TCFString& text) override;
    void HideThermometer() override;
    void ShowThermometer() override;

    // The view that moves with the bar while the stage line shows; the
    // caller keeps it alive as long as the thermometer.
    void SetAttachedView(HIViewRef view) { fAttached = view; }
    // Puts the views around a bar now at barBounds, the stage shift kept.
    void Place(const Rect* barBounds);

    HIViewRef GetBarView() const { return fBar; }
    HIViewRef GetTextView() const { return fText; }
    HIViewRef GetTimerView() const { return fTimer; }
    HIViewRef GetStageView() const { return fStage; }

private:
    void ShowBar();
    void ShowTime();
    void ApplyShift();
    void ShowVisibility();

    HIViewRef fBar = nullptr;
    HIViewRef fText = nullptr;
    HIViewRef fTimer = nullptr;
    HIViewRef fStage = nullptr;
    HIViewRef fAttached = nullptr;
    // The stage shift the views stand at.
    long fAppliedShift = 0;
    // Without a rate there is no time to show.
    bool fHasRate = false;
    // What the views show now.
    bool fShownIndeterminate = false;
    long fShownBarValue = 0;
    TCFString fShownTimerText;
};
