// A disc holding one HFS volume copied from a mounted volume.
#pragma once

#include "src/disc/CDisc.h"

class CHFSDisc : public CDisc {
public:
    CHFSDisc();
    ~CHFSDisc() override;

    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;
};
