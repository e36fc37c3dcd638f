// A copy of the CD in a source drive: one track per track of the source's
// first session, audio tracks read from the CD as audio, data tracks sector
// by sector. The source decides the kind of disc the copy amounts to. While
// the copy reads its source, the source's volumes stay unmounted and its
// tray locked.
#pragma once

#include "src/disc/CDisc.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/TDriver.h"

class CTOC;

class CCopyDisc : public CDisc {
public:
    static constexpr short kDiscType = 15;
    static constexpr short kMaxRememberedDrives = 64;

    CCopyDisc();
    ~CCopyDisc() override;

    short GetTocType() override { return fCopyTocType; }
    short GetOutputDiscType() override { return fOutputDiscType; }
    OSErr ChooseData(const TFSSpec*, void*) override { return noErr; }
    CTrack* CreateNewDataTrack() override;
    void PrepareToWrite() override;
    void DoneWriting() override;
    void PrepareToPreCache() override;
    void DonePreCaching() override;
    void GetDescription(TCFString& title, TCFString& text) override;
    void GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) override;

    virtual void SetDescription(const TCFString& description, const TCFString& sourceName);
    virtual bool DescriptionHasChanged(const TCFString& description, const TCFString& sourceName);
    virtual TDriver GetDriver() { return fSource; }
    // Makes the disc a copy of the CD in that drive.
    virtual void SetDriver(TDriver& drive);
    virtual bool IsMultisession() { return fMultisession; }
    virtual unsigned long GetDiscID() { return fDiscID; }
    // Audio tracks get the standard pause and lose their silence at the
    // edges; an audio-only copy then takes the source's own gaps again.
    virtual void ConsolidateAudioPauses();
    virtual bool IsVideoCD();
    // Sets the data texts, the output disc type and the TOC type.
    virtual void AnalyzeDisc(CTOC* toc);

    short RememberedDriveCount() const { return fDriveCount; }

private:
    void AddSourceTrack(CTOC& toc, short track);
    void UnmountVolumes();
    void RemountVolumes();
    void PrepareSource();
    TCFString DiscTime();

    short fDriveCount = 0;
    TDrive fDrives[kMaxRememberedDrives];
    TDriver fSource;
    bool fMultisession = false;
    unsigned long fDiscID = 0;
    short fOutputDiscType = 0;
    short fCopyTocType = 1;
    TCFString fDescription;
    TCFString fSourceName;
    TCFString fDataName;
    TCFString fDataText;
    bool fQuiescedBefore = false;
};
