// The ID3v1 tag in the last 128 bytes of an MP3 file: fixed fields of
// Latin-1 text and a genre number.
#pragma once

#include "src/audio/mp3/TMP3_TagInformation.h"

class TMP3_ID3v1Tag : public TMP3_TagInformation {
public:
    static constexpr int kSize = 128;

    // A null block or one not starting with "TAG" leaves every field empty.
    explicit TMP3_ID3v1Tag(const void* block);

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

private:
    TCFString Field(const char* bytes, int length) const;

    TCFString mTitle;
    TCFString mArtist;
    TCFString mAlbum;
    TCFString mYear;
    TCFString mComment;
    TCFString mGenre;
};
