// A DVD of files and folders: its one data track holds a UDF bridge volume
// (ISO 9660 with UDF over the same data), which may carry a DVD-Video file
// set and its region code. It holds no audio tracks.
#pragma once

#include "src/disc/CDisc.h"

class CDVDDisc : public CDisc {
public:
    static constexpr short kNameStrings = 215, kUntitledDVDItem = 21;
    static constexpr short kDVDTitleItem = 26;

    CDVDDisc();
    ~CDVDDisc() override;

    CTrack* CreateNewDataTrack() override;
    // The data's name followed by " DVD" (unless it ends so already); the
    // stored name when the data has none.
    TCFString GetName() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;
    Boolean CanHaveAudioTracks() override { return false; }
    // The region mask of a DVD-Video file set, as its last layout found it;
    // 0 without a track or a UDF volume.
    short GetRegionCode() override;
};
