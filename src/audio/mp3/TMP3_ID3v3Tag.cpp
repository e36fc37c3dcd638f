/*
 * Takes a complete ID3v2 tag in memory and keeps the text of a few frames. ParseTag has
 * CheckStartOfTag vet the header, undoes tag-wide unsynchronisation, steps over an extended header
 * and hands the rest to WalkFrames. WalkFrames cuts it into frames, using FrameSize for the
 * four-letter versions, and passes each readable one to ProcessFrame, which picks by id and stores
 * text from FetchString. Fields fill in frame order, so that order decides which of several frames
 * for one field is kept.
 */
#include "src/audio/mp3/TMP3_ID3v3Tag.h"

#include "src/audio/mp3/TMP3_StringList.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr UInt8 kUnsynchronisation = 0x80;
constexpr UInt8 kExtendedHeader = 0x40;
// Of a frame's format flags only frame unsynchronisation is undone; any other
// (compression, encryption, grouping, data length) skips the frame.
constexpr UInt8 kFrameUnsynchronisation = 0x02;

// Packs an id into a number that can be a case label, first letter highest: "TIT2" is 0x54495432.
// Id3 leaves the low byte zero, "TT2" being 0x54543200, which is how WalkFrames builds a version 2
// id.
constexpr unsigned long Id4(const char (&id)[5]) {
    return (unsigned long)(UInt8(id[0])) << 24 | (unsigned long)(UInt8(id[1])) << 16 |
           (unsigned long)(UInt8(id[2])) << 8 | UInt8(id[3]);
}
constexpr unsigned long Id3(const char (&id)[4]) {
    return (unsigned long)(UInt8(id[0])) << 24 | (unsigned long)(UInt8(id[1])) << 16 | (unsigned long)(UInt8(id[2])) << 8;
}

long Big32(const UInt8* p) { return long(UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]); }
// Each byte carries seven bits, so 00 00 02 01 is 2 * 128 + 1 = 257, where Big32 reads 513.
long SyncSafe32(const UInt8* p) { return long(p[0]) << 21 | long(p[1]) << 14 | long(p[2]) << 7 | p[3]; }

bool IsFrameIdByte(UInt8 c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Whether a frame walk may continue at: the tag's end, padding or a frame id.
bool IsFrameBoundary(const UInt8* body, long at, long length) {
    if (at == length) return true;
    if (at > length) return false;
    if (body[at] == 0) return true;
    if (at + 4 > length) return false;
    for (int i = 0; i < 4; ++i)
        if (!IsFrameIdByte(body[at + i])) return false;
    return true;
}

} // namespace

TMP3_ID3v3Tag::TMP3_ID3v3Tag(const void* tag, int size) {
    if (tag) ParseTag(tag, size);
}

// Reads all ten bytes unchecked, so the caller must have that many.
int TMP3_ID3v3Tag::CheckStartOfTag(const void* first10) {
    const auto* h = static_cast<const UInt8*>(first10);
    if (std::memcmp(h, "ID3", 3) != 0) return -1;
    if (h[3] < 2 || h[3] > 4) return -1;
    // Only the unsynchronisation and extended header flags may be set; any other bit, such as the
    // footer flag 0x10 of version 4, refuses the tag.
    if (h[5] & 0x3F) return -1;
    for (int i = 6; i < 10; ++i)
        if (h[i] >= 0x80) return -1;
    return int(SyncSafe32(h + 6)) + kHeaderSize;
}

int TMP3_ID3v3Tag::ParseTag(const void* tag, int size) {
    const auto* h = static_cast<const UInt8*>(tag);
    if (!h || size < kHeaderSize || CheckStartOfTag(h) != size) return -1;
    int version = h[3];
    UInt8 flags = h[5];
    const UInt8* body = h + kHeaderSize;
    long length = size - kHeaderSize;
    // Declared outside the branch because body may point into it until WalkFrames returns.
    std::vector<UInt8> unescaped;
    if (flags & kUnsynchronisation) {
        try {
            unescaped.resize(size_t(length));
        } catch (const std::bad_alloc&) {
            return -108;
        }
        length = Unescape(unescaped.data(), body, int(length));
        body = unescaped.data();
    }
    if (flags & kExtendedHeader) {
        if (length < 10) return -1;
        long extended = Big32(body);
        long padding = Big32(body + 6);
        if (extended < 0 || padding < 0 || extended + padding + 4 > length) return -1;
        body += extended + 4;
        length -= padding + extended + 4;
    }
    WalkFrames(body, length, version);
    return 0;
}

// Needs at least ten bytes from at on. The bytes 00 00 01 00 mean 128 as syncsafe and 256 as
// plain: 128 is taken if a frame boundary lies 138 bytes on, else 256 if one lies 266 bytes on.
// When neither fits, the syncsafe size stands.
long TMP3_ID3v3Tag::FrameSize(const UInt8* body, long at, long length, int version) const {
    const UInt8* sizeBytes = body + at + 4;
    long plain = Big32(sizeBytes);
    if (version != 4) return plain;
    // Version 4 sizes are syncsafe; writers that stored plain sizes are
    // recognised by where the syncsafe size would end the frame.
    if (sizeBytes[0] >= 0x80 || sizeBytes[1] >= 0x80 || sizeBytes[2] >= 0x80 || sizeBytes[3] >= 0x80) return plain;
    long safe = SyncSafe32(sizeBytes);
    if (IsFrameBoundary(body, at + 10 + safe, length)) return safe;
    if (IsFrameBoundary(body, at + 10 + plain, length)) return plain;
    return safe;
}

void TMP3_ID3v3Tag::WalkFrames(const UInt8* body, long length, int version) {
    long at = 0;
    // A header with no data after it ends the walk. Zero padding in versions 3 and 4 reads as
    // empty frames with id 0, which ProcessFrame ignores, ten bytes at a time.
    while (length - at > 10) {
        if (version == 2) {
            unsigned long id = (unsigned long)(body[at]) << 24 | (unsigned long)(body[at + 1]) << 16 |
                               (unsigned long)(body[at + 2]) << 8;
            long size = long(body[at + 3]) << 16 | long(body[at + 4]) << 8 | body[at + 5];
            // The encoding byte goes with the header: the text decides its
            // own encoding by its first bytes.
            long data = size - 1;
            // Zero padding gives size 0 and so data -1, which ends a version 2 walk; so does a
            // frame that runs past the tag.
            if (data < 0 || length - at - 7 < data) return;
            ProcessFrame(id, reinterpret_cast<const char*>(body + at + 7), int(data));
            at += 7 + data;
            continue;
        }
        unsigned long id = (unsigned long)(Big32(body + at)) & 0xFFFFFFFFUL;
        long size = FrameSize(body, at, length, version);
        UInt8 format = body[at + 9];
        if (size < 0 || length - at - 10 < size) return;
        const char* data = reinterpret_cast<const char*>(body + at + 10);
        if ((format & 0xFD) == 0) {
            if (format & kFrameUnsynchronisation) {
                // The extra byte keeps the buffer from being empty when the frame has no data.
                std::vector<UInt8> plain(size_t(size) + 1);
                int plainLength = Unescape(plain.data(), body + at + 10, int(size));
                ProcessFrame(id, reinterpret_cast<const char*>(plain.data()), plainLength);
            } else {
                ProcessFrame(id, data, int(size));
            }
        }
        // Frames skipped for their format flags are still stepped over by their stored size, not
        // the unescaped one.
        at += 10 + size;
    }
}

// FF 00 E0 becomes FF E0, and FF 00 00 becomes FF 00, as just one zero goes with each FF. The
// output is never longer than the input, so a buffer of length bytes is enough.
int TMP3_ID3v3Tag::Unescape(unsigned char* out, const unsigned char* in, int length) {
    int written = 0;
    for (int i = 0; i < length; ++i) {
        out[written++] = in[i];
        if (in[i] == 0xFF && i + 1 < length && in[i + 1] == 0x00) ++i;
    }
    return written;
}

// The first non-empty title is kept, while a later non-empty TPE1 or TALB replaces what is there.
// TOPE and TOAL only fill a gap, so the main artist and album win in whatever order the frames
// come.
void TMP3_ID3v3Tag::ProcessFrame(unsigned long id, const char* data, int length) {
    switch (id) {
    case Id4("TIT2"):
    case Id3("TT2"):
        if (mTitle.IsEmpty()) mTitle = FetchString(data, length, true);
        break;
    case Id4("TPE1"):
    case Id3("TP1"): {
        TCFString text = FetchString(data, length, true);
        if (!text.IsEmpty()) mArtist = text;
        break;
    }
    case Id4("TOPE"):
        if (mArtist.IsEmpty()) mArtist = FetchString(data, length, true);
        break;
    case Id4("TALB"):
    case Id3("TAL"): {
        TCFString text = FetchString(data, length, true);
        if (!text.IsEmpty()) mAlbum = text;
        break;
    }
    case Id4("TOAL"):
        if (mAlbum.IsEmpty()) mAlbum = FetchString(data, length, true);
        break;
    case Id4("TORY"):
    case Id3("TYE"):
        if (mYear.IsEmpty()) {
            TCFString text = FetchString(data, length, true);
            mYear = text.Length() > 4 ? text.Substring(0, 4) : text;
        }
        break;
    case Id4("TCON"):
    case Id3("TCO"):
        if (mGenre.IsEmpty() && length > 0) SetGenre(data, length);
        break;
    case Id4("TLEN"):
    case Id3("TLE"):
        SetDuration(data, length);
        break;
    default:
        break;
    }
}

// Takes a number right after the first parenthesis: "(17)Rock" looks up entry 17. Text without
// such a number, or with one above 127, leaves the genre empty.
void TMP3_ID3v3Tag::SetGenre(const char* data, int length) {
    char text[255];
    FetchString(data, length, true).CString(254, text);
    const char* open = std::strchr(text, '(');
    if (!open || open[1] < '0' || open[1] > '9') return;
    long n = std::strtol(open + 1, nullptr, 10);
    if (n < 0 || n > 127 || !sV1GenreStringList) return;
    mGenre = DupString(sV1GenreStringList->GetString(int(n), true));
}

// The text counts milliseconds: "215000" gives a hint of 215 seconds. Text that is no number reads
// as 0 and fails the lower limit, so it sets no hint.
void TMP3_ID3v3Tag::SetDuration(const char* data, int length) {
    char text[64];
    FetchString(data, length, true).CString(63, text);
    double milliseconds = std::strtod(text, nullptr);
    if (milliseconds > 500 && milliseconds < 10000000) SetDurationHint(milliseconds / 1000);
}
