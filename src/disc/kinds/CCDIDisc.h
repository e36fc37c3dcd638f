// A CD-i disc written from a CD-i disc image.
#pragma once

#include "src/disc/CDisc.h"

class CCDIDisc : public CDisc {
public:
    CCDIDisc();
    ~CCDIDisc() override;

    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;
};
