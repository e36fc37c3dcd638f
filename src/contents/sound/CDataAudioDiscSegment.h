// The content of an audio track whose sound lies on an audio CD in a drive:
// a whole track or a run of sectors, read through the program's one audio
// extractor while the disc is written. The CD need not be in a drive while
// the document is edited or saved; it is asked for when the write needs it.
#pragma once

#include "src/disc/tracks/CDataAudio.h"
#include "src/recording/devices/TDriver.h"

class CDataAudioDiscSegment : public CDataAudio {
public:
    static constexpr short kContentCode = 14;
    static constexpr long kRecordSize = 124;
    // A dragged region of an audio CD: the disc at 8, start and end sectors
    // at 12 and 16, the track (16-bit) at 20, a counted name at 44.
    static constexpr long kFlavorSize = 44 + 64;
    // Messages of list 247: not on an audio CD (1); a whole track (8) or a
    // segment (9) as the description's kind.
    static constexpr short kMessages = 247;
    enum : short { kNotOnAudioCDItem = 1, kTrackItem = 8, kSegmentItem = 9 };

    CDataAudioDiscSegment();
    ~CDataAudioDiscSegment() override;

    OSErr UseFSSpec(const TFSSpec* file, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    void SetOffsets(short, short) override;
    long GetNumSectors() override { return fEnd - fStart; }
    void GetDescription(TCFString& name, TCFString& kind, TCFString* extra) override;
    void SetTrackTitle(const TCFString* title) override;
    void DoneWriting() override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean IsOnline() override;
    void BringOnline(CProgressIndicator* progress) override;
    unsigned long GetDiscID() override { return fDiscID; }
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    void* GetTrackIconRef() override;

    void SeekTo(long sector) override;
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char on) override { fFadeIn = on; }
    void SetFadeOut(unsigned char on) override { fFadeOut = on; }
    void AdjustDABlocks(CDataAudio*) override {}

    // size is the flavour's length in bytes; -50 when it is too short.
    virtual void UseVerisaDragFlavor(const UInt8* flavor, long size);
    // -35 when the disc is not in a drive or the track is no audio track.
    virtual void UseTrack(unsigned long disc, short track, bool strip);
    virtual long GetStartSector() { return fStart; }
    virtual short GetTrackNum() { return fTrack; }
    virtual TDriver GetDriver() { return fDriver; }

    void StripSilence();
    void ResolveDriver();

    short GetAudioIndex() const { return fAudioIndex; }
    unsigned long GetCDTitleID() const { return fCDTitleID; }
    bool IsStripped() const { return fStripped; }

private:
    unsigned long fDiscID = 0;
    unsigned long fCDTitleID = 0;
    TDriver fDriver;
    long fStart = 0;
    long fEnd = 0;
    short fTrack = 0;
    short fAudioIndex = 0;
    bool fStripped = false;
    unsigned char fFadeIn = 1;
    unsigned char fFadeOut = 1;
    long fReadPosition = 0;
};

// The decimal number that begins a counted name; 0 when it begins with no
// digit.
long ExtractNumber(const unsigned char* name);
// The track number a file of an audio CD stands for: the number its name
// begins with, else its place in its folder, entries beginning with "."
// not counted; 0 when it is not found.
long GetAudioTrackNumber(const TFSSpec& file);
