// A CD-ROM written from a disc image file: its data track first, then any
// audio tracks.
#pragma once

#include "src/disc/CDisc.h"

class CCDROMDisc : public CDisc {
public:
    CCDROMDisc();
    ~CCDROMDisc() override;

    short GetTocType() override;
    OSErr ChooseData(const TFSSpec* file, void* data) override;
    CTrack* CreateNewDataTrack() override;
    Boolean CanWriteSession() override { return true; }
    // Raw 2352-byte image sectors cannot be compared with what the disc
    // reads back.
    Boolean CanVerify() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;

    bool IsXA();
};
