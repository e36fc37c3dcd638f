/*
 * Keeps a list of buttons, made when the first one is added, and passes each turning-on to all of
 * them, the sender included, which ignores its own.
 */
#include "src/framework/controls/CGroupButtonEnclosure.h"

#include "src/framework/controls/CGroupButton.h"

CGroupButtonEnclosure::~CGroupButtonEnclosure() {
    if (!fGroupButtons) return;
    // Items count from 1. ForgetEnclosure only clears the button's pointer, so the list does not
    // shrink during the loop.
    for (long index = 1; index <= fGroupButtons->GetNumItems(); ++index)
        fGroupButtons->NthItem(index)->ForgetEnclosure(this);
    delete fGroupButtons;
}

void CGroupButtonEnclosure::AddGroupButton(CGroupButton* button) {
    if (!fGroupButtons) fGroupButtons = new CPtrArray_CGroupButton(kBlockSize);
    fGroupButtons->Add(button);
}

void CGroupButtonEnclosure::RemoveGroupButton(CGroupButton* button) {
    if (fGroupButtons) fGroupButtons->Remove(button);
}

void CGroupButtonEnclosure::TurningOn(CGroupButton* button) {
    if (!fGroupButtons) return;
    for (long index = 1; index <= fGroupButtons->GetNumItems(); ++index)
        fGroupButtons->NthItem(index)->TurningOn(button);
}
