// The card of an ISO 9660 disc's volume settings: its format and naming
// (pop-ups), Apple extensions and version numbers (check boxes), and the
// buttons to the volume descriptor and to saving the settings as defaults.
// The pop-ups act at once through their commands; the check boxes are read
// into the builder when the card is left, and a changed naming then renames
// the whole tree.
#pragma once

#include "src/ui/cards/CCard.h"

class CBureaucrat;
class CButton;
class CCheckBox;
class CISOBuilder;
class CPane;
class CStdPopupControl;

class CISOSettingsCard : public CCard {
public:
    static constexpr short kVersionNumbersBox = 1040, kAppleExtensionsBox = 1041;
    static constexpr short kVolumeDescriptorButton = 1042, kDefaultsButton = 1045;
    static constexpr short kDiscTypeMenu = 180, kNamingMenu = 182;

    CISOSettingsCard(CView* panel, CISOBuilder* builder, CBureaucrat* supervisor);

    void Show() override;
    void Hide() override;
    // Version numbers mean nothing to Mac names: under that naming the box
    // is cleared and cannot be changed.
    virtual void AdjustButtons();

    CCheckBox* GetVersionNumbersBox() const { return fVersionNumbers; }
    CCheckBox* GetAppleExtensionsBox() const { return fAppleExtensions; }
    CStdPopupControl* GetDiscTypePopup() const { return fDiscType; }
    CStdPopupControl* GetNamingPopup() const { return fNaming; }

private:
    CISOBuilder* fBuilder;
    unsigned char fShownNaming = 0;
    CPane* fPane = nullptr;
    CCheckBox* fVersionNumbers = nullptr;
    CCheckBox* fAppleExtensions = nullptr;
    CButton* fVolumeDescriptor = nullptr;
    CButton* fDefaults = nullptr;
    CStdPopupControl* fDiscType = nullptr;
    CStdPopupControl* fNaming = nullptr;
};
