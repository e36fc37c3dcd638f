// A plain pane that supervises radio buttons and keeps the last one turned
// on as its station, turning the one before off.
#pragma once

#include "src/framework/views/CPane.h"

class CRadioControl;

class CRadioGroupPane : public CPane {
public:
    CRadioGroupPane() = default;

    // A pane that wants clicks, without a station.
    void IRadioGroupPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short h, short v,
                         SizingOption hSizing, SizingOption vSizing);
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // The subview of that view id goes on and becomes the station; none when
    // there is no such radio button. The present station stays as it is.
    virtual void SetStationID(long id);
    // 0 without a station.
    virtual long GetStationID() const;
    CRadioControl* GetStation() const { return fStation; }

    // A radio button turned on becomes the station; the station going
    // leaves none. The notice goes on up the chain either way.
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

private:
    CRadioControl* fStation = nullptr;
};
