// The pane that owns one toolbox control: the control's value and range, its
// action routine, and the control kept at the pane's place in the window.
#pragma once

#include "carbon/controls/Controls.h"
#include "src/framework/views/CPane.h"

class CControl : public CPane {
public:
    CControl() = default;
    // Disposes of the toolbox control.
    ~CControl() override;

    ControlRef GetMacControl() const { return fMacControl; }

    // 16-bit values, kept within the range by the control.
    virtual void SetValue(short value);
    virtual short GetValue() const;
    virtual void SetMaxValue(short maximum);
    virtual short GetMaxValue() const;
    virtual void SetMinValue(short minimum);
    virtual short GetMinValue() const;
    virtual void SetActionProc(ControlActionUPP actionProc);

    // What a subclass does after the thumb moved by delta without an action
    // routine, and after a click released over the part it began in.
    virtual void DoThumbDragged(short /*delta*/) {}
    virtual void DoGoodClick(short /*part*/) {}

    // Tracks the click with the control's action routine.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(Rect* area) override;
    // Without redraw the window's update region stays as it was.
    void Offset(long dh, long dv, bool redraw) override;
    void Activate() override;
    void Deactivate() override;
    void Hide() override;

protected:
    // Puts the toolbox control at the pane's frame, in window coordinates.
    void PlaceMacControl();

    ControlRef fMacControl = nullptr;
};
