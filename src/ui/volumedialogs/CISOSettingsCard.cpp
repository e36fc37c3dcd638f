/*
 * Lays out the volume settings and moves them between the builder and the controls. Show loads
 * every control from the builder and remembers the naming. While the card is up,
 * CISODLOG::DoCommand writes pop-up choices straight to the builder, but the check boxes wait for
 * Hide. Hide also compares the naming with the remembered one to decide whether the names must be
 * made again.
 */
#include "src/ui/volumedialogs/CISOSettingsCard.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/ui/volumedialogs/CardControls.h"

namespace {

constexpr short kPaneWidth = 379, kPaneHeight = 183, kPaneLeft = 20, kPaneTop = 15;
constexpr short kPopupLeft = 35, kDiscTypeTop = 19, kNamingTop = 49, kPopupWidth = 250;
// The pop-ups' boxes line up just inside the check boxes' titles.
constexpr short kPopupAlignment = 2;
constexpr short kTabPaneBackground = 3;

CStdPopupControl* MakePopup(short menuID, CView* enclosure, CBureaucrat* supervisor, short top) {
    auto* popup = new CStdPopupControl;
    popup->IStdPopupControl(menuID, enclosure, supervisor, kPopupWidth, CStdPopupControl::kPopupHeight,
                            kPopupLeft, top);
    return popup;
}

} // namespace

CISOSettingsCard::CISOSettingsCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor)
    : CCard(panel), fBuilder(builder) {
    fPane = new CPane;
    fPane->IPane(panel, supervisor, kPaneWidth, kPaneHeight, kPaneLeft, kPaneTop, sizFIXEDLEFT, sizFIXEDTOP);
    fPane->SetWantsClicks(true);
    fDiscType = MakePopup(kDiscTypeMenu, fPane, supervisor, kDiscTypeTop);
    fNaming = MakePopup(kNamingMenu, fPane, supervisor, kNamingTop);
    fAppleExtensions = AddUsableCheckBox(kAppleExtensionsBox, fPane, supervisor, sizFIXEDLEFT, sizFIXEDTOP,
                                         kTabPaneBackground);
    fVersionNumbers = AddUsableCheckBox(kVersionNumbersBox, fPane, supervisor, sizFIXEDLEFT, sizFIXEDTOP,
                                        kTabPaneBackground);
    fVolumeDescriptor = AddOneButton(kVolumeDescriptorButton, fPane, supervisor, sizFIXEDLEFT, sizFIXEDTOP);
    fDefaults = AddOneButton(kDefaultsButton, fPane, supervisor, sizFIXEDLEFT, sizFIXEDTOP);
    for (CControl* control :
         {static_cast<CControl*>(fDiscType), static_cast<CControl*>(fNaming),
          static_cast<CControl*>(fAppleExtensions), static_cast<CControl*>(fVersionNumbers),
          static_cast<CControl*>(fVolumeDescriptor), static_cast<CControl*>(fDefaults)})
        UseCardBackground(control, panel);
    // The pop-ups take their position from a check box, so this has to follow the making of the
    // boxes.
    for (CStdPopupControl* popup : {fDiscType, fNaming})
        popup->AlignPopup(short(fAppleExtensions->GetHPlace() + kPopupAlignment));
}

void CISOSettingsCard::Show() {
    GetPanel()->BecomeGopher(true);
    fShownNaming = fBuilder->GetNaming();
    fAppleExtensions->SetValue(fBuilder->GetUseAppleExtensions() ? 1 : 0);
    fVersionNumbers->SetValue(fBuilder->GetAppendVersionNumbers() ? 1 : 0);
    // Builder values count from 0 and menu items from 1: disc type 0 selects item 1.
    fDiscType->SetValue(short(fBuilder->GetDiscType() + 1));
    fNaming->SetValue(short(fShownNaming + 1));
    // Comes after the boxes are loaded, since under Mac naming it clears the version number box
    // that was just set.
    AdjustButtons();
}

void CISOSettingsCard::AdjustButtons() {
    if (fBuilder->GetNaming() == CISOBuilder::kNamingMac) {
        fVersionNumbers->SetValue(0);
        fVersionNumbers->Deactivate();
    } else {
        fVersionNumbers->Activate();
    }
}

// The check boxes are stored before the names are updated, so that the update runs with the new
// version number setting.
void CISOSettingsCard::Hide() {
    fBuilder->SetUseAppleExtensions(fAppleExtensions->IsChecked());
    fBuilder->SetAppendVersionNumbers(fVersionNumbers->IsChecked());
    if (fBuilder->GetNaming() == fShownNaming) return;
    // Remembering the new naming keeps a second Hide from renaming the tree again when nothing has
    // changed since.
    fShownNaming = fBuilder->GetNaming();
    fBuilder->UpdateNames(0, true);
}
