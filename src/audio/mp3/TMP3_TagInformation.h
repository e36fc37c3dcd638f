// What one tag of an MP3 file says: title, artist, album, year, comment,
// genre and a duration hint. This base answers nothing; the ID3v1 and ID3v2
// tags fill in what they carry. Also the decoding of tag text, which all
// tags share.
#pragma once

#include "src/foundation/text/TCFString.h"

class TMP3_StringList;

class TMP3_TagInformation {
public:
    virtual bool HasTitle() const { return false; }
    virtual TCFString GetTitle() const { return TCFString(); }
    virtual bool HasArtist() const { return false; }
    virtual TCFString GetArtist() const { return TCFString(); }
    virtual bool HasAlbum() const { return false; }
    virtual TCFString GetAlbum() const { return TCFString(); }
    virtual bool HasYear() const { return false; }
    virtual TCFString GetYear() const { return TCFString(); }
    virtual bool HasComment() const { return false; }
    virtual TCFString GetComment() const { return TCFString(); }
    virtual bool HasGenre() const { return false; }
    virtual TCFString GetGenre() const { return TCFString(); }
    virtual bool HasDurationHint() const { return mHasDurationHint; }
    virtual double GetDurationHint() const { return mDurationHint; }
    virtual void SetDurationHint(double seconds);
    virtual ~TMP3_TagInformation() = default;

    // Tag text: its first byte names the encoding (0 Latin-1, 1 and 2
    // UTF-16, 3 UTF-8) unless a byte-order mark starts it; any other first
    // byte is Latin-1 text. trim drops trailing zeros, spaces and returns.
    TCFString FetchString(const char* bytes, int length, bool trim) const;
    // A zero-terminated Latin-1 text.
    TCFString DupString(const char* text) const;

    // The genre names by ID3v1 genre number ('STR#' 28322).
    static TMP3_StringList* sV1GenreStringList;

private:
    bool mHasDurationHint = false;
    double mDurationHint = 0;
};
