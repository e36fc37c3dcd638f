// The disc that burns a bin image as its cue sheet describes it: every track
// of the sheet becomes a track of the disc, data tracks first, and a CD-Text
// file the sheet names goes to the recorder as it is.
#pragma once

#include "src/contents/bincue/CCueInfo.h"
#include "src/disc/CDisc.h"

#include <memory>

class CBinCueDisc : public CDisc {
public:
    static constexpr short kDiscType = 19;

    CBinCueDisc();
    ~CBinCueDisc() override;

    short GetTocType() override;
    // The file is the TFSSpec data points to, else spec, else the user's
    // choice. A sheet that does not parse is reported and ends in the silent
    // failure; the disc then keeps its tracks.
    OSErr ChooseData(const TFSSpec* spec, void* data) override;
    // Data tracks come only from the cue sheet: -50.
    CTrack* CreateNewDataTrack() override;
    Boolean CanVerify() override;
    void GetDescription(TCFString& name, TCFString& info) override;
    void GetDataDescription(TCFString& name, TCFString& info, TCFString* extra) override;
    OSType GetImageFileType() override;
    TCFString GetImageFileName() override;
    Boolean GetWriteCDText() override;
    void SetWriteCDText(bool write) override;

    // data carries the 1-based track number of the image.
    virtual void AddXATrack(const TFSSpec* spec, void* data);
    // data carries the 1-based track number of the image.
    virtual void AddDATrack(const TFSSpec* spec, void* data);
    virtual void ResetCDTextBuffer();
    // Keeps the CD-Text file the sheet names when it lies beside the image
    // and its size is one the write path can take; otherwise keeps nothing.
    virtual void ReadCDTextFile(const TFSSpec& image);

    // The kept CD-Text file copied into buffer, as far as the pack buffer
    // holds; the bytes copied, 0 when none is kept.
    long GetCDTextPackData(void* buffer) override;
    const CCueInfo& GetCueInfo() const { return fCueInfo; }
    TCFString GetCDTextFileName() const { return fCDTextFileName; }
    long GetCDTextSize() const { return fCDTextSize; }

private:
    short CountDataTracks();
    TCFString DataTracksText(short count);

    CCueInfo fCueInfo;
    TCFString fCDTextFileName;
    std::unique_ptr<UInt8[]> fCDTextData;
    SInt32 fCDTextSize = 0;
    Boolean fWriteCDText = true;
};
