// A disc copied sector by sector from another device.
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
    // The device the disc is copied from; an empty drive without a data track.
    virtual TDriver GetDriver();
};
