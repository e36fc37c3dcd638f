/*
 * Cuts the 128-byte block into fixed slots, each turned into text by Field, which leaves a slot
 * empty when it opens with a zero or a space. A genre number of 128 or more, or a missing genre
 * list, gives no genre.
 */
#include "src/audio/mp3/TMP3_ID3v1Tag.h"

#include "src/audio/mp3/TMP3_StringList.h"

#include <cstring>

TMP3_ID3v1Tag::TMP3_ID3v1Tag(const void* block) {
    const auto* tag = static_cast<const char*>(block);
    if (!tag || std::memcmp(tag, "TAG", 3) != 0) return;
    mTitle = Field(tag + 3, 30);
    mArtist = Field(tag + 33, 30);
    mAlbum = Field(tag + 63, 30);
    mYear = Field(tag + 93, 4);
    // 29 bytes: an ID3v1.1 track number in byte 126 is no part of the comment.
    mComment = Field(tag + 97, 29);
    auto genre = static_cast<UInt8>(tag[127]);
    if (genre < 128 && sV1GenreStringList) mGenre = DupString(sV1GenreStringList->GetString(genre, true));
}

TCFString TMP3_ID3v1Tag::Field(const char* bytes, int length) const {
    if (bytes[0] == 0 || bytes[0] == ' ') return TCFString();
    return FetchString(bytes, length, true);
}
