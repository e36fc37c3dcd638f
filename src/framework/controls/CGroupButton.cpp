/*
 * Links a button to its group enclosure and carries the news of a button turning on: TellTurningOn
 * reports to the enclosure, which calls TurningOn on its listed buttons.
 */
#include "src/framework/controls/CGroupButton.h"

#include "src/framework/controls/CGroupButtonEnclosure.h"
#include "src/framework/views/CView.h"

CGroupButton::CGroupButton(CView* enclosure, short group) : fGroupNumber(group) {
    if (enclosure) IGroupButton(enclosure);
}

CGroupButton::~CGroupButton() {
    if (fGroupEnclosure) fGroupEnclosure->RemoveGroupButton(this);
}

void CGroupButton::IGroupButton(CView* view) {
    // Leaves the old list first, so the button does not stay in two; a null view leaves it in
    // none.
    if (fGroupEnclosure) fGroupEnclosure->RemoveGroupButton(this);
    fGroupEnclosure = nullptr;
    for (; view; view = view->GetEnclosure()) {
        if (auto* enclosure = dynamic_cast<CGroupButtonEnclosure*>(view)) {
            fGroupEnclosure = enclosure;
            enclosure->AddGroupButton(this);
            return;
        }
    }
}

void CGroupButton::TellTurningOn() {
    if (fGroupNumber != 0 && fGroupEnclosure) fGroupEnclosure->TurningOn(this);
}

void CGroupButton::TurningOn(CGroupButton* other) {
    if (fGroupNumber == 0 || other == this || other->fGroupNumber != fGroupNumber) return;
    // A radio button clears the check boxes of its group and a check box clears the radio buttons,
    // but two check boxes both stay on.
    if (other->IsRadioButton() || IsRadioButton()) TurnOff();
}

void CGroupButton::ForgetEnclosure(CGroupButtonEnclosure* enclosure) {
    if (fGroupEnclosure == enclosure) fGroupEnclosure = nullptr;
}
