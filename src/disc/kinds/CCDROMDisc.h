// A CD-ROM written from a disc image file: its data track first, then any
// audio tracks.
#pragma once

#include "src/disc/CDisc.h"

class CBigFile;
struct tDiscImageDescription;

class CCDROMDisc : public CDisc {
public:
    CCDROMDisc();
    ~CCDROMDisc() override;

    short GetTocType() override;
    // Opens the image (or lets the user pick one) and makes it the data
    // track. An audio image opens as a document of its own unless Option is
    // held; the silent code.
    OSErr ChooseData(const TFSSpec* file, void* data) override;
    CTrack* CreateNewDataTrack() override;
    Boolean CanWriteSession() override { return true; }
    // Raw 2352-byte image sectors cannot be compared with what the disc
    // reads back.
    Boolean CanVerify() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    OSType GetImageFileType() override;

    // The tracks of a video CD image need its content, which this program
    // does not have: -50.
    virtual long OpenVCDImage(CBigFile* file);
    // The file (owned from here on) becomes the data track, in place of the
    // disc's leading data tracks; the audio tracks follow it.
    virtual void OpenSingleTrackImage(CBigFile* file, const tDiscImageDescription& description);

    bool IsXA();

private:
    bool fVideoCD = false;
};
