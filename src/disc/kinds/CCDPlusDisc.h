// A CD Extra disc: audio tracks, then a data session after them.
#pragma once

#include "src/disc/CDisc.h"

class CCDPlusDisc : public CDisc {
public:
    CCDPlusDisc();
    ~CCDPlusDisc() override;

    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;
    // Asks before writing data after audio tracks; declined, failure 1.
    void PrepareToWrite() override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;

    static constexpr short kAudioFirstAlert = 24002;
};
