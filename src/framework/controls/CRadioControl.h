// A radio button: in group 1, so that turning it on turns off the other
// radio buttons its enclosure lists. Clicking one that is on does nothing.
// It tells its supervisors that it goes ('RAD0'), so that a group pane
// forgets it.
#pragma once

#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CGroupButton.h"

class CRadioControl : public CButton, public CGroupButton {
public:
    static constexpr short kDefinition = radioButProc;
    static constexpr short kRadioGroup = 1;
    static constexpr ChangeReason kGoing = 'RAD0';

    CRadioControl() = default;
    ~CRadioControl() override;

    // Off, 0 up to 1, in group 1 of the nearest group enclosure.
    void INewRadioControl(short width, short height, short h, short v, const TCFString& title, bool visible,
                          CView* enclosure, CBureaucrat* supervisor);

    // A new non-zero value tells the group.
    void SetValue(short value) override;
    void DoGoodClick(short part) override;
    // Off without telling the group.
    void TurnOff() override { CControl::SetValue(0); }
    bool IsRadioButton() const override { return true; }
};
