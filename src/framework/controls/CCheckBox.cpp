/*
 * Joins a button to its group at set-up and turns each click into a SetValue, through which the
 * group hears of it, before the command goes.
 */
#include "src/framework/controls/CCheckBox.h"

void CCheckBox::ICheckBox(short resID, CView* enclosure, CBureaucrat* supervisor) {
    IButton(resID, enclosure, supervisor);
    IGroupButton(enclosure);
}

void CCheckBox::INewCheckBox(short width, short height, short h, short v, const TCFString& title, bool visible,
                             CView* enclosure, CBureaucrat* supervisor) {
    INewButton(width, height, h, v, title, visible, kDefinition, enclosure, supervisor, 0, 0, 1);
    IGroupButton(enclosure);
}

void CCheckBox::SetValue(short value) {
    // Read before the change: setting 1 over 1 tells the group nothing.
    short old = GetValue();
    CControl::SetValue(value);
    if (value != 0 && value != old) TellTurningOn();
}

void CCheckBox::DoGoodClick(short /*part*/) {
    SetValue(short(1 - GetValue()));
    SendCommand(fClickCmd);
}
