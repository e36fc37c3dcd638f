// A progress bar pane of a dialog: the system's progress bar control over
// the whole pane, filled by the amount done of a total; a negative total
// makes it a moving indeterminate bar.
#pragma once

#include "src/framework/views/CPane.h"

class CButton;

class CProgressBar : public CPane {
public:
    // The control's definition, and the least height it draws in.
    static constexpr short kBarDefinition = 80;
    static constexpr short kMinHeight = 13;
    // An indeterminate bar moves on at most this often, in ticks.
    static constexpr UInt32 kAnimationTicks = 2;

    CProgressBar() = default;
    ~CProgressBar() override = default;

    // The pane's template, raised to kMinHeight, then the control.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;
    // The control draws itself.
    void Draw(Rect* area) override;

    // Moves the control to the column the amount done reaches, when that
    // column changed.
    virtual void UpdateProgressBar();
    virtual void AbsoluteUpdate(long done);
    virtual void IncrementalUpdate(long delta);
    // 0 or less makes the bar indeterminate.
    virtual void SetTotalToDo(long total);

    long GetTotalDone() const { return fDone; }
    long GetTotalToDo() const { return fTotal; }
    CButton* GetControl() const { return fControl; }

private:
    void IProgressBarX();
    // The control's width in columns: the pane's less its two edges.
    long BarWidth() const;

    short fPosition = 0;
    SInt32 fTotal = 0;
    SInt32 fDone = 0;
    UInt32 fNextAnimationTick = 0;
    // A subview: the pane's tree owns it.
    CButton* fControl = nullptr;
};
