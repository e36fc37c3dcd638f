// An ID3v2 tag (versions 2, 3 and 4) at the start of an MP3 file: its text
// frames for title, artist, album, year, genre and length.
#pragma once

#include "src/audio/mp3/TMP3_TagInformation.h"

class TMP3_ID3v3Tag : public TMP3_TagInformation {
public:
    static constexpr int kHeaderSize = 10;

    // Parses the tag when it is given; the reader passes none and calls
    // ParseTag itself to see the result.
    explicit TMP3_ID3v3Tag(const void* tag = nullptr, int size = 0);

    bool HasTitle() const override { return mTitle.Length() > 0; }
    TCFString GetTitle() const override { return mTitle; }
    bool HasArtist() const override { return mArtist.Length() > 0; }
    TCFString GetArtist() const override { return mArtist; }
    bool HasAlbum() const override { return mAlbum.Length() > 0; }
    TCFString GetAlbum() const override { return mAlbum; }
    bool HasYear() const override { return mYear.Length() > 0; }
    TCFString GetYear() const override { return mYear; }
    bool HasComment() const override { return mComment.Length() > 0; }
    TCFString GetComment() const override { return mComment; }
    bool HasGenre() const override { return mGenre.Length() > 0; }
    TCFString GetGenre() const override { return mGenre; }

    // 0; -1 when the size disagrees with the header or the extended header
    // is larger than the tag; -108 without memory.
    virtual int ParseTag(const void* tag, int size);
    virtual void ProcessFrame(unsigned long id, const char* data, int length);
    // Removes the unsynchronisation (a 00 after each FF); the new length.
    virtual int Unescape(unsigned char* out, const unsigned char* in, int length);

    // The whole tag's size from its first 10 bytes, header included; -1 when
    // they start no tag this reader takes.
    static int CheckStartOfTag(const void* first10);

private:
    void WalkFrames(const UInt8* body, long length, int version);
    long FrameSize(const UInt8* body, long at, long length, int version) const;
    void SetGenre(const char* data, int length);
    void SetDuration(const char* data, int length);

    TCFString mTitle;
    TCFString mArtist;
    TCFString mAlbum;
    TCFString mYear;
    TCFString mComment;
    TCFString mGenre;
};
