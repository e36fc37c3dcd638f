// A CD-ROM XA disc of one or more image files, each its own data track,
// followed by any audio tracks.
#pragma once

#include "src/disc/CDisc.h"

class CXADisc : public CDisc {
public:
    CXADisc();
    ~CXADisc() override;

    // Adds the file as a data track, or each data track of a bin image or
    // its sheet; without a file, the user edits the data tracks in the track
    // dialog.
    OSErr ChooseData(const TFSSpec* file, void* data) override;
    CTrack* CreateNewDataTrack() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;
    OSType GetImageFileType() override;

    // A new data track of the file, placed after the last data track.
    virtual OSErr AddXATrack(const TFSSpec* file, void* data);

private:
    // The dialog on the data tracks before the first audio track.
    OSErr ChooseTracks();
    short CountLeadingDataTracks();
    short CountDataTracks();
    // Track 1 describes a single image when it is an XA, CD-ROM or Mode 2
    // track.
    bool FirstTrackDescribesImage();
};
