#include "src/framework/views/CControl.h"

CControl::~CControl() {
    if (fMacControl) DisposeControl(fMacControl);
}

void CControl::SetValue(short value) { SetControlValue(fMacControl, value); }

short CControl::GetValue() const { return GetControlValue(fMacControl); }

void CControl::SetMaxValue(short maximum) { SetControlMaximum(fMacControl, maximum); }

short CControl::GetMaxValue() const { return GetControlMaximum(fMacControl); }

void CControl::SetMinValue(short minimum) { SetControlMinimum(fMacControl, minimum); }

short CControl::GetMinValue() const { return GetControlMinimum(fMacControl); }

void CControl::SetActionProc(ControlActionUPP actionProc) { SetControlAction(fMacControl, actionProc); }

void CControl::DoClick(Point hitPt, short /*modifiers*/, long /*when*/) {
    LongPt framePt{hitPt.v, hitPt.h};
    Point windPt;
    FrameToWind(&framePt, &windPt);
    ControlPartCode part = TrackControl(fMacControl, windPt, kControlOwnAction);
    if (part != kControlNoPart) DoGoodClick(part);
}

void CControl::Draw(Rect* /*area*/) { Draw1Control(fMacControl); }

void CControl::Offset(long dh, long dv, bool redraw) {
    CPane::Offset(dh, dv, redraw);
    PlaceMacControl();
}

void CControl::Activate() {
    bool wasActive = PeekActive();
    CPane::Activate();
    if (wasActive || !fMacControl) return;
    ActivateControl(fMacControl);
    Refresh();
}

void CControl::Deactivate() {
    bool wasActive = PeekActive();
    CPane::Deactivate();
    if (!wasActive || !fMacControl) return;
    DeactivateControl(fMacControl);
    Refresh();
}

void CControl::Hide() {
    CPane::Hide();
    HideControl(fMacControl);
}

void CControl::PlaceMacControl() { MoveControl(fMacControl, short(-fHOrigin), short(-fVOrigin)); }
