// A check box: a button whose clicks swap its value between 0 and 1 before
// its click command goes. In no group unless given one.
#pragma once

#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CGroupButton.h"

class CCheckBox : public CButton, public CGroupButton {
public:
    static constexpr short kDefinition = checkBoxProc;

    CCheckBox() = default;

    // From 'CNTL' resID, then joins the nearest group enclosure.
    void ICheckBox(short resID, CView* enclosure, CBureaucrat* supervisor);
    // Unchecked, 0 up to 1.
    void INewCheckBox(short width, short height, short h, short v, const TCFString& title, bool visible,
                      CView* enclosure, CBureaucrat* supervisor);

    // A new non-zero value tells the group.
    void SetValue(short value) override;
    void DoGoodClick(short part) override;
    virtual bool IsChecked() const { return GetValue() == 1; }
    void TurnOff() override { SetValue(0); }
};
