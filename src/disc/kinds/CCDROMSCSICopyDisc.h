// A device copy: one CD-ROM track read block for block from a disk, a
// removable medium or a CD's first data track.
#pragma once

#include "src/disc/CDisc.h"
#include "src/recording/devices/TDriver.h"

class CCDROMSCSICopyDisc : public CDisc {
public:
    CCDROMSCSICopyDisc();
    ~CCDROMSCSICopyDisc() override;

    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;

    // The source drive of a copied CD whose first session holds audio; an
    // empty handle otherwise.
    virtual TDriver GetDriver();
};
