/*
 * Keeps at most one radio button as the station, from two directions: SetStationID chooses by view
 * id, and ProviderChanged follows a button's own notice. Both turn the former station off before
 * they store the new one.
 */
#include "src/framework/controls/CRadioGroupPane.h"

#include "src/framework/controls/CRadioControl.h"

void CRadioGroupPane::IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h,
                                      short v, SizingOption hSizing, SizingOption vSizing) {
    IPane(enclosure, supervisor, width, height, h, v, hSizing, vSizing);
    SetWantsClicks(true);
}

void CRadioGroupPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    fStation = nullptr;
    SetWantsClicks(true);
}

void CRadioGroupPane::SetStationID(long id) {
    if (fStation && fStation->GetID() == id) return;
    if (fStation) fStation->SetValue(0);
    fStation = nullptr;
    auto* radio = dynamic_cast<CRadioControl*>(FindViewByID(id));
    if (!radio) return;
    // If this broadcasts back into ProviderChanged, no former station is left there to turn off,
    // since fStation was cleared above.
    radio->SetValue(1);
    fStation = radio;
}

long CRadioGroupPane::GetStationID() const { return fStation ? fStation->GetID() : 0; }

// Turning on the station itself again leaves it on.
void CRadioGroupPane::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (auto* radio = dynamic_cast<CRadioControl*>(provider)) {
        // The reason is tested before info is read, because kGoing passes a long where
        // kValueChanged passes a short. Turning off sends 0, which is ignored here.
        if (reason == CControl::kValueChanged && *static_cast<short*>(info) == 1) {
            if (fStation && fStation != radio) fStation->SetValue(0);
            fStation = radio;
        } else if (reason == CRadioControl::kGoing && radio == fStation) {
            fStation = nullptr;
        }
    }
    CBureaucrat::ProviderChanged(provider, reason, info);
}
