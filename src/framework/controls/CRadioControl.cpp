/*
 * Makes a button take part in a radio group: it announces being turned on, and its own end, to
 * those who track it.
 */
#include "src/framework/controls/CRadioControl.h"

CRadioControl::~CRadioControl() {
    long none = 0;
    // Sent here, while the object is still a CRadioControl, so that a group pane's dynamic_cast on
    // the provider still succeeds.
    BroadcastChange(kGoing, &none);
}

void CRadioControl::INewRadioControl(short width, short height, short h, short v, const TCFString& title,
                                     bool visible, CView* enclosure, CBureaucrat* supervisor) {
    INewButton(width, height, h, v, title, visible, kDefinition, enclosure, supervisor, 0, 0, 1);
    IGroupButton(enclosure);
    fGroupNumber = kRadioGroup;
}

void CRadioControl::SetValue(short value) {
    short old = GetValue();
    CControl::SetValue(value);
    // Setting 1 over 1 stays quiet; so does any change to 0.
    if (value != 0 && value != old) TellTurningOn();
}

void CRadioControl::DoGoodClick(short /*part*/) {
    if (GetValue() != 0) return;
    SetValue(1);
    SendCommand(fClickCmd);
}
