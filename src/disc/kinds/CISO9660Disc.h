// A disc holding one ISO 9660 volume; written as CD-ROM XA when the volume
// has sectors larger than 2048 bytes.
#pragma once

#include "src/disc/CDisc.h"

class CISO9660Disc : public CDisc {
public:
    CISO9660Disc();
    ~CISO9660Disc() override;

    short GetTocType() override;
    CTrack* CreateNewDataTrack() override;
    Boolean CanWriteSession() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;

    // The first track is a data track of sectors over 2048 bytes.
    bool IsXA();
};
