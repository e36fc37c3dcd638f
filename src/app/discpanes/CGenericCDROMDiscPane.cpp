/*
 * Adds an image-mounting button to the base pane's buttons, and in UpdateButtons matches its state
 * to whether the disc has a size above zero while no write runs.
 */
#include "src/app/discpanes/CGenericCDROMDiscPane.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/disc/CDisc.h"
#include "src/framework/controls/CButton.h"

namespace {

constexpr short kMountH = 128;
constexpr short kMountV = 100;

} // namespace

void CGenericCDROMDiscPane::CreateButtons() {
    CDiscPane::CreateButtons();
    fMountButton = MakeButton(kMountButtonID, kMountH, kMountV, kMountImageCommand);
}

bool CGenericCDROMDiscPane::CanMount() const {
    CDisc* disc = GetShownDisc();
    return disc && !fDoc->IsWriting() && disc->CalcDiscSize(true, true) > 0;
}

void CGenericCDROMDiscPane::UpdateButtons() {
    if (!fMountButton) return;
    bool usable = CanMount();
    // Repeated calls stop here while nothing has changed, so the button switches state only when
    // needed.
    if (usable == fMountButton->PeekActive()) return;
    if (usable)
        fMountButton->Activate();
    else
        fMountButton->Deactivate();
}
