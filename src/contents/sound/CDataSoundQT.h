// The content of an audio track whose sound is the sound track of a movie or
// a System 7 sound file, converted while the disc is written.
#pragma once

#include "src/contents/sound/CQTSoundConverter.h"
#include "src/disc/tracks/CDataAudio.h"

#include <memory>

class CBigFile;

class CDataSoundQT : public CDataAudio {
public:
    static constexpr long kRecordSize = 520;
    // The kind shown when the system names none.
    static constexpr short kKindStrings = 241;
    static constexpr short kMovieSoundKindItem = 5;

    CDataSoundQT();
    ~CDataSoundQT() override;

    // ".m4p" files are refused with the silent code.
    OSErr UseFSSpec(const TFSSpec* file, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& spec) override;
    Boolean GetFSSpec(TFSSpec& spec) override;
    void SetOffsets(short, short) override {}
    long GetNumSectors() override;
    void GetDescription(TCFString& name, TCFString& kind, TCFString* extra) override;
    void SetTrackTitle(const TCFString* title) override;
    void DoneWriting() override;
    OSErr ReadFirstSectors(char* buffer, long count) override;
    // Never throws: a failure is returned and the sectors are zero-filled.
    OSErr ReadSectors(char* buffer, long count) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;
    void* GetTrackIconRef() override;
    void SetCDTextInfo(long index, const TCFString& text) override;

    void SeekTo(long sector) override;
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char) override {}
    void SetFadeOut(unsigned char) override {}
    void AdjustDABlocks(CDataAudio*) override {}

    CQTSoundConverter* GetConverter() const { return fConverter.get(); }

private:
    void MakeConverter();

    std::unique_ptr<CBigFile> fFile;
    std::unique_ptr<CQTSoundConverter> fConverter;
    // CD-Text entry 0 as set, without the fallback to the description.
    TCFString fTitle;
};
