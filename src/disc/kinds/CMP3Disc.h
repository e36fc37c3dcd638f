// A CD of MP3 files: one data track holding a files-and-folders content of
// the MP3 kind; no audio tracks.
#pragma once

#include "src/disc/CDisc.h"

class CMP3Disc : public CDisc {
public:
    static constexpr short kMP3TitleItem = 29;

    CMP3Disc();
    ~CMP3Disc() override;

    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;
    Boolean CanHaveAudioTracks() override { return false; }
};
