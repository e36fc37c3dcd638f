// The content of an audio track made from a sound file (or one region of
// it): the file's samples as 2352-byte CD-DA sectors, big-endian, with
// silence added before and after, fades at loud edges, and the bytes that
// join two tracks without a gap.
#pragma once

#include "src/disc/tracks/CDataAudio.h"
#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CSoundFile;
struct tSoundInfo;

// The file and region a track plays, for the audio information dialog.
struct AudioSpec {
    TFSSpec file;
    SInt32 regionID = 0;
};

class CDataSound : public CDataAudio {
public:
    static constexpr long kRecordSize = 620;
    static constexpr OSType kGyreMagic = 'gYrE';
    static constexpr short kMaxSilence = 99;
    static constexpr short kSoundMessages = 600;
    enum : short { kBadChannelsItem = 4, kBadFormatItem = 5 };

    explicit CDataSound(bool converted);
    ~CDataSound() override;

    void SelectData() override;
    OSErr UseFSSpec(const TFSSpec* file, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    void SetOffsets(short before, short after) override;
    long GetNumSectors() override;
    void GetDescription(TCFString& name, TCFString& kind, TCFString* extra) override;
    long GetTimeStamp() override;
    void SetTrackTitle(const TCFString* title) override;
    void DoneWriting() override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    void* GetTrackIconRef() override;
    void SetCDTextInfo(long index, const TCFString& text) override;

    void SeekTo(long sector) override;
    short GetMarkers(short kind, unsigned long* markers) override;
    void SetFadeIn(unsigned char on) override { fFadeIn = on; }
    void SetFadeOut(unsigned char on) override { fFadeOut = on; }
    void AdjustDABlocks(CDataAudio* next) override;

    // A region dragged from a sound editor; size is the flavour's length in
    // bytes (the older form has no UTF-16 name). -50 when a field lies
    // beyond it.
    virtual void SetGyreDragFlavor(const UInt8* flavor, long size);
    virtual Boolean IsRaw() { return false; }
    // Region (or bin track) region of the file; a format this content cannot
    // play is reported and ends in the silent failure.
    virtual void UseRegion(const TFSSpec* file, long region);
    // 0, or the item of the sound messages that says what is wrong.
    virtual short CheckSoundInfo(const tSoundInfo* info);
    virtual Boolean IsQTConverted() { return fConverted; }
    // Deletes the converted file and then its folder when that is empty and
    // one of the program's own.
    virtual OSErr CleanupQTConverted();
    virtual Boolean IsRegion() { return fRegionID != 0; }
    // The first count bytes of this track's first sector, for the track
    // before it; this track then starts after them.
    virtual void StealBytes(char* buffer, long count);
    virtual void GetAudioSpec(AudioSpec* spec);
    virtual OSErr ReadStereoSectors(char* buffer, long count);
    virtual void InspectSoundFile(CSoundFile* file);

    CSoundFile* GetSoundFile() const { return fSoundFile.get(); }
    short GetChannelCount() const { return fChannels; }
    SInt32 GetDataLength() const { return fDataLength; }
    Int64 GetDataStart() const { return fDataStart; }
    short GetLeadingSilence() const { return short(fLeadingSilence); }
    short GetTrailingSilence() const { return short(fTrailingSilence); }

private:
    long StereoBytes() const;
    void RestingState();
    void AddTail(char* buffer, long read);
    void Fade(char* buffer, long pos, long read);
    void ReportRegionFormat(const TFSSpec& file, short item);
    void ApplyRecord(const UInt8* record);

    std::unique_ptr<CSoundFile> fSoundFile;
    Int64 fDataStart = 0;
    SInt32 fDataLength = 0;
    SInt16 fChannels = 2;
    SInt32 fRegionID = 0;
    UInt8 fFadeIn = 1;
    UInt8 fFadeOut = 1;
    std::unique_ptr<char[]> fTail;
    SInt32 fTailLength = 0;
    SInt32 fReadPosition = 0;
    SInt32 fLeadingSilence = 0;
    SInt32 fTrailingSilence = 0;
    OSType fRegionMagic = 0;
    Int64 fSavedStart = 0;
    SInt32 fSavedLength = 0;
    Boolean fConverted;
    // CD-Text entry 0 as set, without the fallback to the description.
    TCFString fTitle;
};

// Expands count mono samples at the start of samples, which has room for
// twice as many, into count stereo frames in place.
void MixCDMono2Stereo(short* samples, long count);
