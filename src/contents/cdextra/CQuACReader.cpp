/*
 * Reads an album content file into memory and finds album and track data by walking its atoms. The
 * constructor checks the atoms' sizes and ranges once, and the getters rely on that when they read
 * straight from fImage. They share the cursor fCurrent and a focus window: a getter first focuses
 * on the whole file, the album part or one track, then searches forward. SetCountry chooses the
 * language block in which the album and track windows lie. Data come back as new handles for the
 * caller to dispose, null when the atom is absent.
 */
#include "src/contents/cdextra/CQuACReader.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// An atom starts with its size and its type, four bytes each. A leaf adds the offset of its data,
// counted from the start of the file, at 8 and their length at 12.
constexpr long kHeader = 8, kLeafHeader = 16;
// A lyric record has its size at 0, type at 4, time at 8, text offset at 12 and a one-byte text
// length at 16, which makes 17 bytes.
constexpr long kLyricRecord = 17;
// A 'lang' atom can point at a block that contains the atom itself, and without this limit the
// check would then recurse for ever.
constexpr int kMaxDepth = 32;
// In these types further atoms follow right after the eight-byte header. Any other type is read as
// a leaf, 'lang' included, which points to its block by offset. A new container type must be added
// here, or its children are skipped.
constexpr OSType kContainers[] = {'quac', 'albm', 'alid', 'alin', 'bapc', 'cast', 'enco',
                                  'frpc', 'inet', 'lgin', 'lren', 'pcin', 'role', 'trin'};

} // namespace

// When a constructor throws, the destructor does not run, so the file is closed in the catch
// block.
CQuACReader::CQuACReader(const TFSSpec& file) : fFile(file, true) {
    fFile.Open(fsRdPerm);
    try {
        const SInt64 length = fFile.GetLength().Value();
        UInt8 head[kLeafHeader] = {};
        if (length < kHeader) Fail();
        fFile.Read(head, long(std::min<SInt64>(length, kLeafHeader)), Int64(0));
        const UInt32 size = ReadBE32(head);
        // The outermost atom may be shorter than the file, and the bytes after it are then
        // ignored, but it may not be longer.
        if (ReadBE32(head + 4) != kFileType || size < kHeader || size > length) Fail();
        try {
            fImage.resize(size);
        } catch (const std::bad_alloc&) {
            LException::Throw('nilP');
        }
        fFile.Read(fImage.data(), long(size), Int64(0));
        // Must come before SetCountry, which already follows offsets without checking them.
        CheckAtoms(0, long(size), 0);
        // Chooses the first language, so a file without a 'lang' atom is refused here.
        SetCountry(1);
    } catch (...) {
        fFile.Close();
        throw;
    }
}

CQuACReader::~CQuACReader() { fFile.Close(); }

// Does not return. The callers count on that and go on as if the tested condition held.
void CQuACReader::Fail() {
    UMessenger::ParamText(TCFString(), fFile.GetName(), TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, kBadFileItem);
    LException::Throw(kSilentErr);
}

// Does no bounds check: a whole header must lie at this position.
UInt32 CQuACReader::SizeAt(long at) const { return ReadBE32(fImage.data() + at); }
OSType CQuACReader::TypeAt(long at) const { return ReadBE32(fImage.data() + at + 4); }

bool CQuACReader::IsContainer(OSType type) {
    return std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers);
}

// The step from a container is its header only, which leads to its first child; the step from a
// leaf is its full size. This takes the walk through nested atoms without a stack: from a
// container at 0 it goes to 8.
long CQuACReader::GetAtomSearchSize(long at) const { return IsContainer(TypeAt(at)) ? kHeader : long(SizeAt(at)); }

// A size of 0 would keep the walk in place for ever; one past its parent
// would take it into another atom's bytes.
void CQuACReader::CheckAtoms(long start, long end, int depth) {
    if (depth > kMaxDepth) Fail();
    for (long at = start; at < end;) {
        if (at + kHeader > end) Fail();
        const UInt32 size = SizeAt(at);
        const bool container = IsContainer(TypeAt(at));
        // A container may be empty, but a leaf needs its 16 bytes. With 24 bytes left in the
        // parent, a size of 32 is refused.
        if (size < UInt32(container ? kHeader : kLeafHeader) || size > UInt32(end - at)) Fail();
        if (container)
            CheckAtoms(at + kHeader, at + long(size), depth + 1);
        else
            CheckLeaf(at, depth);
        at += long(size);
    }
}

void CQuACReader::CheckLeaf(long at, int depth) {
    // The sums are made in 64 bits. In 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would
    // wrap to 0x10 and pass.
    const UInt64 image = fImage.size();
    const UInt32 offset = ReadBE32(fImage.data() + at + 8), length = ReadBE32(fImage.data() + at + 12);
    if (TypeAt(at) == 'lang') {
        // The language's block: an atom of its own anywhere in the file.
        if (UInt64(offset) + kHeader > image) Fail();
        const UInt32 size = SizeAt(long(offset));
        if (UInt64(offset) + size > image) Fail();
        CheckAtoms(long(offset), long(offset + size), depth + 1);
        return;
    }
    if (UInt64(offset) + length > image) Fail();
}

// ---- the walk

bool CQuACReader::GetNextAtom() {
    const long next = fCurrent + GetAtomSearchSize(fCurrent);
    // The next atom must start inside the focus window and have room for its header in the file.
    if (next < long(fImage.size()) && next < fFocusStart + fFocusSize && next + kHeader <= long(fImage.size())) {
        fCurrent = next;
        return true;
    }
    // At the end the cursor goes back to the start of the window, so a failed search leaves it
    // there.
    fCurrent = fFocusStart;
    return false;
}

// Tests the current atom first. To find a second atom of the same type, the caller must step on
// with GetNextAtom, or the same one is found again.
bool CQuACReader::FindAtom(OSType type) {
    do {
        if (TypeAt(fCurrent) == type) return true;
    } while (GetNextAtom());
    return false;
}

void CQuACReader::FocusAll() {
    fFocusStart = 0;
    fFocusSize = long(fImage.size());
    fCurrent = 0;
}

void CQuACReader::FocusAlbum() {
    // Returns without setting the focus or the cursor when the positions are known, so callers set
    // both themselves afterwards.
    if (fAlbumValid) return;
    FocusAll();
    // For the second language this finds a 'lang', steps past it and finds the next. The last one
    // found is not stepped past, because its offset is read below.
    for (unsigned short i = 1; i <= fCountry; ++i) {
        if (!FindAtom('lang')) Fail();
        if (i < fCountry && !GetNextAtom()) Fail();
    }
    fBlockStart = long(ReadBE32(fImage.data() + fCurrent + 8));
    fBlockSize = long(SizeAt(fBlockStart));
    fFocusStart = fCurrent = fBlockStart;
    fFocusSize = fBlockSize;
    // Without a track the walk comes back to the block's start: the album
    // part is then empty.
    FindAtom('trin');
    fAlbumStart = fBlockStart;
    // The album part ends where the first track begins: a block at 400 with its first track at 520
    // gives 120 bytes. This keeps a track's 'name' from being taken for the album's.
    fAlbumSize = fCurrent - fBlockStart;
    fAlbumValid = true;
}

void CQuACReader::FocusAlbumInfo() {
    FocusAlbum();
    fFocusStart = fCurrent = fAlbumStart;
    fFocusSize = fAlbumSize;
}

// Tracks count from 1, and a number past the last track fails instead of giving an empty result.
// The position is remembered, so further items of the same track need no new search.
void CQuACReader::FocusTrackInfo(short track) {
    if (track != fFocusedTrack) {
        FocusAlbum();
        fFocusStart = fCurrent = fBlockStart;
        fFocusSize = fBlockSize;
        if (track < 1) Fail();
        // Each round steps off the current atom before it searches, so the track found in the
        // round before is not counted twice.
        for (short i = 0; i < track; ++i)
            if (!GetNextAtom() || !FindAtom('trin')) Fail();
        fTrackStart = fCurrent;
        fTrackSize = long(SizeAt(fCurrent));
        fFocusedTrack = track;
    }
    fFocusStart = fCurrent = fTrackStart;
    fFocusSize = fTrackSize;
}

// ---- data

Handle CQuACReader::CopyRange(UInt32 offset, UInt32 length) {
    // Offsets in lyric records are not covered by CheckAtoms, so this is where they are tested. A
    // length of 0 gives an empty handle, not null.
    if (UInt64(offset) + length > fImage.size()) Fail();
    Handle h = NewHandle(long(length));
    if (!h) LException::Throw('nilP');
    if (length) std::memcpy(*h, fImage.data() + offset, length);
    return h;
}

Handle CQuACReader::GetAtomDataHandle(long at) {
    return CopyRange(ReadBE32(fImage.data() + at + 8), ReadBE32(fImage.data() + at + 12));
}

// Searches from the cursor onwards, not from the start of the window.
Handle CQuACReader::FindAtomDataHandle(OSType type) { return FindAtom(type) ? GetAtomDataHandle(fCurrent) : nullptr; }

Handle CQuACReader::AlbumItem(OSType type) {
    FocusAlbumInfo();
    return FindAtomDataHandle(type);
}

Handle CQuACReader::TrackItem(unsigned short track, OSType type) {
    FocusTrackInfo(short(track));
    return FindAtomDataHandle(type);
}

// Searches from the start of the file, whatever language is chosen.
Handle CQuACReader::WholeFileItem(OSType type) {
    FocusAll();
    return FindAtomDataHandle(type);
}

// ---- languages

unsigned short CQuACReader::GetNumCountries() {
    FocusAll();
    unsigned short count = 0;
    while (FindAtom('lang')) {
        ++count;
        // Without this break the count would never end: after the last atom the cursor is back at
        // the start, and FindAtom would find the first language again.
        if (!GetNextAtom()) break;
    }
    if (count > kMaxCountries) Fail();
    return count;
}

void CQuACReader::GetCountryCode(unsigned short n, char code[2]) {
    FocusAll();
    for (unsigned short i = 1; i <= n; ++i) {
        if (!FindAtom('lang')) Fail();
        if (i < n && !GetNextAtom()) Fail();
    }
    if (n < 1) Fail();
    // In a 'lang' atom the bytes at 12 and 13 hold the code, where other leaves keep their data
    // length.
    code[0] = char(fImage[size_t(fCurrent) + 12]);
    code[1] = char(fImage[size_t(fCurrent) + 13]);
    // The code names files: two letters or digits only.
    for (int i = 0; i < 2; ++i)
        if (UInt8(code[i]) > 0x7F || !std::isalnum(UInt8(code[i]))) Fail();
    // Only these three capital codes are replaced; any other code is returned as it stands.
    static const char* const kReplaced[][2] = {{"JP", "ja"}, {"NL", "nl"}, {"US", "en"}};
    for (const auto& pair : kReplaced)
        if (std::memcmp(code, pair[0], 2) == 0) std::memcpy(code, pair[1], 2);
}

// The album window and the remembered track both lie in the old language's block, so both are
// dropped before the new block is looked up. A number above the count of languages fails.
void CQuACReader::SetCountry(unsigned short n) {
    if (n == fCountry && fAlbumValid) return;
    fCountry = n;
    fAlbumValid = false;
    fFocusedTrack = -1;
    FocusAlbum();
}

// ---- album items

UInt16 CQuACReader::GetNumDiscs() {
    FocusAll();
    // Data too short for a 16-bit number count as missing, which keeps the read below inside the
    // handle.
    if (!FindAtom('nvol') || ReadBE32(fImage.data() + fCurrent + 12) < 2) return 0;
    Handle h = GetAtomDataHandle(fCurrent);
    const UInt16 value = ReadBE16(*h);
    DisposeHandle(h);
    return value;
}

UInt16 CQuACReader::GetDiscNum() {
    FocusAll();
    if (!FindAtom('sseq') || ReadBE32(fImage.data() + fCurrent + 12) < 2) return 0;
    Handle h = GetAtomDataHandle(fCurrent);
    const UInt16 value = ReadBE16(*h);
    DisposeHandle(h);
    return value;
}

Handle CQuACReader::GetAlbumUPC() { return WholeFileItem('upc '); }
Handle CQuACReader::GetAlbumISBN() { return WholeFileItem('isbn'); }
Handle CQuACReader::GetAlbumTitle() { return AlbumItem('name'); }
Handle CQuACReader::GetAlbumCopyright() { return AlbumItem('cprt'); }
Handle CQuACReader::GetAlbumNotes() { return AlbumItem('note'); }
Handle CQuACReader::GetAlbumPrimaryArtist() { return AlbumItem('part'); }
Handle CQuACReader::GetAlbumSecondaryArtist() { return AlbumItem('sart'); }
Handle CQuACReader::GetAlbumComposer() { return AlbumItem('comp'); }
Handle CQuACReader::GetAlbumOriginalComposer() { return AlbumItem('ocmp'); }
Handle CQuACReader::GetAlbumPublisher() { return AlbumItem('pupl'); }
Handle CQuACReader::GetAlbumCreationDate() { return AlbumItem('cred'); }
Handle CQuACReader::GetAlbumPublishedDate() { return AlbumItem('pubd'); }

// Leaves the cursor on the 'frpc' atom when it is found; GetAlbumFrontJacketPicture continues from
// there.
bool CQuACReader::HasAlbumFrontJacketPicture() {
    FocusAlbumInfo();
    return FindAtom('frpc');
}

Handle CQuACReader::GetAlbumFrontJacketPicture() {
    if (!HasAlbumFrontJacketPicture()) return nullptr;
    // The search goes on from 'frpc', so a 'pict' that stands earlier in the album part is not
    // taken.
    return FindAtomDataHandle('pict');
}

unsigned char CQuACReader::GetNumAlbumGenres() {
    FocusAll();
    // A genre takes two bytes, so a length of 6 means 3 genres.
    return FindAtom('genr') ? UInt8(ReadBE32(fImage.data() + fCurrent + 12) / 2) : 0;
}

// Genres count from 1: the third lies 4 bytes into the data and needs a length of at least 6. A
// number out of range gives 0.
UInt16 CQuACReader::GetAlbumGenre(unsigned char i) {
    FocusAll();
    if (!FindAtom('genr') || i < 1) return 0;
    const UInt32 offset = ReadBE32(fImage.data() + fCurrent + 8), length = ReadBE32(fImage.data() + fCurrent + 12);
    if (UInt32(i) * 2 > length) return 0;
    return ReadBE16(fImage.data() + offset + (i - 1) * 2);
}

bool CQuACReader::ReadEncoding(long blue, unsigned char* out) {
    // The encoding starts 8 bytes into the data. The read has a fixed size that the atom's length
    // does not vouch for, so its end is tested against the file.
    const UInt64 offset = UInt64(ReadBE32(fImage.data() + blue + 8)) + 8;
    if (offset + kEncodingSize > fImage.size()) Fail();
    std::memcpy(out, fImage.data() + offset, kEncodingSize);
    return true;
}

bool CQuACReader::GetAlbumEncoding(unsigned char* out) {
    if (!out) return false;
    FocusAlbumInfo();
    if (!FindAtom('enco') || !FindAtom('blue')) return false;
    return ReadEncoding(fCurrent, out);
}

bool CQuACReader::GetTrackLyricsEncoding(unsigned short track, unsigned char* out) {
    if (!out) return false;
    FocusTrackInfo(short(track));
    // Searching for 'lren' first passes over an 'enco' that stands earlier in the track.
    if (!FindAtom('lren') || !FindAtom('enco') || !FindAtom('blue')) return false;
    return ReadEncoding(fCurrent, out);
}

// ---- track items

short CQuACReader::GetNumTracks() {
    // A negative count means that the tracks have not been counted yet.
    if (fTrackCount >= 0) return fTrackCount;
    FocusAlbum();
    // The whole language block is needed, as the album part stops just before the first track.
    fFocusStart = fCurrent = fBlockStart;
    fFocusSize = fBlockSize;
    short count = 0;
    while (FindAtom('trin')) {
        ++count;
        if (!GetNextAtom()) break;
    }
    fTrackCount = count;
    return count;
}

// For these getters null means that the track lacks the item; a track that does not exist throws.
Handle CQuACReader::GetTrackTitle(unsigned short t) { return TrackItem(t, 'name'); }
Handle CQuACReader::GetTrackCopyright(unsigned short t) { return TrackItem(t, 'cprt'); }
Handle CQuACReader::GetTrackNotes(unsigned short t) { return TrackItem(t, 'note'); }
Handle CQuACReader::GetTrackPrimaryArtist(unsigned short t) { return TrackItem(t, 'part'); }
Handle CQuACReader::GetTrackSecondaryArtist(unsigned short t) { return TrackItem(t, 'sart'); }
Handle CQuACReader::GetTrackComposer(unsigned short t) { return TrackItem(t, 'comp'); }
Handle CQuACReader::GetTrackOriginalComposer(unsigned short t) { return TrackItem(t, 'ocmp'); }
Handle CQuACReader::GetTrackISRC(unsigned short t) { return TrackItem(t, 'isrc'); }
Handle CQuACReader::GetTrackCreationDate(unsigned short t) { return TrackItem(t, 'cred'); }
Handle CQuACReader::GetTrackPublishedDate(unsigned short t) { return TrackItem(t, 'pubd'); }
Handle CQuACReader::GetTrackPublisher(unsigned short t) { return TrackItem(t, 'publ'); }
Handle CQuACReader::GetTrackMIDIData(unsigned short t) { return TrackItem(t, 'midi'); }

bool CQuACReader::HasTrackMIDIData(unsigned short track) {
    FocusTrackInfo(short(track));
    return FindAtom('midi');
}

unsigned char CQuACReader::GetNumTrackGenres(unsigned short track) {
    FocusTrackInfo(short(track));
    return FindAtom('genr') ? UInt8(ReadBE32(fImage.data() + fCurrent + 12) / 2) : 0;
}

UInt16 CQuACReader::GetTrackGenre(unsigned short track, unsigned char i) {
    FocusTrackInfo(short(track));
    if (!FindAtom('genr') || i < 1) return 0;
    const UInt32 offset = ReadBE32(fImage.data() + fCurrent + 8), length = ReadBE32(fImage.data() + fCurrent + 12);
    if (UInt32(i) * 2 > length) return 0;
    return ReadBE16(fImage.data() + offset + (i - 1) * 2);
}

unsigned char CQuACReader::GetTrackTempo(unsigned short track) {
    FocusTrackInfo(short(track));
    // 0 is returned both for a missing atom and for one without data.
    if (!FindAtom('temp') || ReadBE32(fImage.data() + fCurrent + 12) < 1) return 0;
    return fImage[ReadBE32(fImage.data() + fCurrent + 8)];
}

unsigned char CQuACReader::GetTrackKey(unsigned short track) {
    FocusTrackInfo(short(track));
    if (!FindAtom('key ') || ReadBE32(fImage.data() + fCurrent + 12) < 1) return 0;
    return fImage[ReadBE32(fImage.data() + fCurrent + 8)];
}

// ---- lyrics

Handle CQuACReader::GetLyrics(unsigned short track, unsigned long* time) {
    // The first call for a track gives its first line, and each further call the next one, with
    // null at the end. Asking for another track starts over there. The lines have a cursor of
    // their own, so other getters can be called in between.
    if (fLyricsTrack == short(track)) {
        if (fLyricCursor < long(fLyrics.size())) fLyricCursor += long(ReadBE32(fLyrics.data() + fLyricCursor));
    } else {
        fLyrics.clear();
        // Set again only when the lyrics are loaded, so a track without any is not taken for one
        // being read.
        fLyricsTrack = -1;
        FocusTrackInfo(short(track));
        if (!FindAtom('lrin')) return nullptr;
        const UInt32 offset = ReadBE32(fImage.data() + fCurrent + 8), length = ReadBE32(fImage.data() + fCurrent + 12);
        fLyrics.assign(fImage.begin() + offset, fImage.begin() + offset + length);
        fLyricCursor = 0;
        fLyricsTrack = short(track);
    }
    const long left = long(fLyrics.size()) - fLyricCursor;
    if (left <= 0) return nullptr;
    const UInt8* record = fLyrics.data() + fLyricCursor;
    if (left < kHeader || ReadBE32(record + 4) != 'llrc') {
        // Anything that is not a lyric record ends the list quietly, and with the cursor at the
        // end later calls for this track give null too.
        fLyricCursor = long(fLyrics.size());
        return nullptr;
    }
    // A record must hold its own fields and end inside the block.
    const UInt32 size = ReadBE32(record);
    if (left < kLyricRecord || size < UInt32(kLyricRecord) || size > UInt32(left)) Fail();
    if (time) *time = ReadBE32(record + 8);
    // The text offset counts from the start of the file, not of the record. An empty line gives an
    // empty handle, which tells it from the end of the lyrics.
    return CopyRange(ReadBE32(record + 12), record[16]);
}
