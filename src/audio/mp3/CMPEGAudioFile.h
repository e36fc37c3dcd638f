// An MP3 file as a sound file: 16-bit big-endian PCM at the stream's rate
// and channel count, decoded on demand by the MP3 reader, with the title and
// artist its tags give.
#pragma once

#include "src/audio/soundfiles/CSoundFile.h"

#include <memory>

class TMP3_MPEGFileReader;

class CMPEGAudioFile : public CSoundFile {
public:
    struct TagInfo {
        TCFString title;
        TCFString artist;
        TCFString album;
        TCFString year;
        TCFString comment;
        TCFString genre;
    };

    CMPEGAudioFile();
    ~CMPEGAudioFile() override;

    void ParseSound() override;
    void ReadSoundBytes(char* buffer, long count) override;
    void SetSoundMark(Int64 byteOffset) override;
    virtual Int64 GetSoundMark();
    TCFString GetTrackTitle() override;
    TCFString GetTrackArtist() override;
    void GetDescription(TCFString& name, TCFString& kind) override;

    const TagInfo& GetTagInfo() const { return fTags; }
    TMP3_MPEGFileReader* GetReaderInstance() const { return fReader.get(); }
    // The reader's own codes, which have messages.
    static bool IsClassSpecificError(short code);

private:
    void FillTagInfo();
    [[noreturn]] void ThrowStartError(int code);

    std::unique_ptr<TMP3_MPEGFileReader> fReader;
    TagInfo fTags;
};
