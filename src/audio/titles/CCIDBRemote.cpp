/*
 * Keeps CD titles in one big-endian file made of a header, album records and an index. Both
 * reading and writing turn the table of contents into a track list, hash it, and look the hash up
 * in the index. Reading copies the album record out and passes its items to CTitles. Writing
 * builds a complete album record, places it in an in-memory image of the file, and then replaces
 * the file on disk. The private steps report failure by exception or status, and GetTitles and
 * PutTitles turn exceptions into a short code.
 */
#include "src/audio/titles/CCIDBRemote.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "files/folders/Folders.h"
#include "src/audio/CTOC.h"
#include "src/audio/titles/CTitles.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/MSF.h"
#include "src/images/checksums/UHDIChecksum.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The header holds the magic at 0, its own size at 4, the used file size at 8, the version at 12
// and the index offset at 16.
constexpr long kHeaderSize = 20;
constexpr long kIndexHeaderSize = 12;
constexpr long kEntrySize = 24;
// Albums and tracks both start with 12 bytes, but differ inside: an album has its allocated size
// at 4 and its used size at 8, a track its length at 4 and its number at 8.
constexpr long kRecordHead = 12;
constexpr long kRecordGranule = 1024;
constexpr long kAlbumRoomPerTrack = 4096;
constexpr UInt16 kVersion = 1;
constexpr long kMaxTracks = 99;
constexpr OSErr kNoMemoryCode = OSErr(-108);

enum : UInt32 {
    kMagic = 'cidb', kIndex = 'indx', kAlbum = 'albm', kHole = 'hole', kTrack = 'trak', kProgram = 'prog',
    kTitle = 'tnam', kAlbumName = 'anam', kComposer = 'comp', kArtist = 'auth', kGenre = 'gnre', kYear = 'year',
    kDiscNumber = 'dnum', kDiscCount = 'dcnt', kCompilation = 'cmpl', kMediaID = 'meid', kMuiID = 'muid',
    kStart = 'strt', kStop = 'stop', kVolume = 'volm', kRating = 'urat', kJoin = 'join'
};

// An index entry in memory. On disk it takes 24 bytes: the hash, the album's offset at 16 and the
// disc id at 20.
struct Entry {
    UInt8 hash[16];
    UInt32 offset;
    UInt32 id;
};

// Answers 0 when the four bytes do not lie wholly inside the buffer, so a wrong offset fails the
// callers' comparisons with a record type.
UInt32 BE32At(const std::vector<UInt8>& b, UInt64 at) { return at + 4 <= b.size() ? ReadBE32(b.data() + at) : 0; }

bool HashLess(const Entry& a, const Entry& b) { return std::memcmp(a.hash, b.hash, 16) < 0; }

// The position where key belongs in the sorted entries, and whether it is there.
long BSearchGE(const UInt8 key[16], const std::vector<Entry>& entries, bool& found) {
    auto at = std::lower_bound(entries.begin(), entries.end(), key,
                               [](const Entry& e, const UInt8* k) { return std::memcmp(e.hash, k, 16) < 0; });
    found = at != entries.end() && std::memcmp(at->hash, key, 16) == 0;
    return long(at - entries.begin());
}

// Call this only after CheckContainer has passed: the count and the entry positions are used here
// without further checks.
std::vector<Entry> ReadEntries(const std::vector<UInt8>& file) {
    UInt32 index = BE32At(file, 16);
    UInt32 count = BE32At(file, index + 8);
    std::vector<Entry> entries(count);
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* e = file.data() + index + kIndexHeaderSize + UInt64(kEntrySize) * i;
        std::memcpy(entries[i].hash, e, 16);
        entries[i].offset = ReadBE32(e + 16);
        entries[i].id = ReadBE32(e + 20);
    }
    // Sorting on every read gives BSearchGE the order it depends on, whatever order the file had.
    std::sort(entries.begin(), entries.end(), HashLess);
    return entries;
}

// Items of an 'albm' (to its used size) or a 'trak' (to its length), each
// inside its record; answers the index-th item of type, or null.
const UInt8* FindItem(const UInt8* record, UInt64 available, UInt32 type, long index, UInt32* length) {
    if (available < kRecordHead) return nullptr;
    UInt32 kind = ReadBE32(record);
    UInt64 end;
    if (kind == kAlbum)
        end = ReadBE32(record + 8);
    else if (kind == kTrack)
        end = ReadBE32(record + 4);
    else
        return nullptr;
    end = std::min<UInt64>(end, available);
    // Items start with a type and a length that includes those 8 bytes. Tracks are items of the
    // album, so a search at album level steps over a whole track and does not mistake a track's
    // artist for the disc's.
    for (UInt64 at = kRecordHead; at + 8 <= end;) {
        UInt32 itemType = ReadBE32(record + at);
        UInt32 itemLength = ReadBE32(record + at + 4);
        // A length below 8 could keep the walk from advancing, and one beyond the end would leave
        // the record. Either ends the search, so items after a damaged one are not found.
        if (itemLength < 8 || at + itemLength > end) return nullptr;
        // The index counts down on matching types alone: index 2 with kTrack passes two tracks and
        // stops at the third.
        if (itemType == type && index-- == 0) {
            *length = itemLength;
            return record + at;
        }
        at += itemLength;
    }
    return nullptr;
}

long CountItems(const UInt8* record, UInt64 available, UInt32 type) {
    long count = 0;
    UInt32 length;
    // The count so far is the index of the next item to look for, so the first miss ends the loop
    // with the total.
    while (FindItem(record, available, type, count, &length))
        ++count;
    return count;
}

bool TextItem(const UInt8* record, UInt64 available, UInt32 type, TCFString& text) {
    UInt32 length;
    const UInt8* item = FindItem(record, available, type, 0, &length);
    // A text item is the 8-byte item head, a 16-bit count and that many UTF-16 units, so three
    // units need 10 + 6 = 16 bytes. On failure text is left as it was; an empty text succeeds.
    if (!item || length < 10) return false;
    UInt32 count = ReadBE16(item + 8);
    if (count > 255 || 10 + 2 * count > length) return false;
    // The extra unit keeps the buffer from being empty when count is 0.
    std::vector<unsigned short> units(count + 1);
    for (UInt32 i = 0; i < count; ++i)
        units[i] = ReadBE16(item + 10 + 2 * i);
    text = TCFString((unsigned long)count, units.data());
    return true;
}

bool NumberItem(const UInt8* record, UInt64 available, UInt32 type, UInt32& value) {
    UInt32 length;
    const UInt8* item = FindItem(record, available, type, 0, &length);
    if (!item || length < 12) return false;
    value = ReadBE32(item + 8);
    return true;
}

// Appends an item that TextItem can read back. HFSUniStr255 holds at most 255 units, which is also
// the reader's limit, so the largest item is 520 bytes.
void PutTextItem(std::vector<UInt8>& out, UInt32 type, const TCFString& text) {
    HFSUniStr255 name;
    text.HFSUniStr(name);
    size_t at = out.size();
    out.resize(at + 10 + 2 * size_t(name.length));
    WriteBE32(&out[at], type);
    WriteBE32(&out[at + 4], UInt32(10 + 2 * name.length));
    WriteBE16(&out[at + 8], name.length);
    for (UInt16 i = 0; i < name.length; ++i)
        WriteBE16(&out[at + 10 + 2 * i], name.unicode[i]);
}

void PutNumberItem(std::vector<UInt8>& out, UInt32 type, UInt32 value) {
    size_t at = out.size();
    out.resize(at + 12);
    WriteBE32(&out[at], type);
    WriteBE32(&out[at + 4], 12);
    WriteBE32(&out[at + 8], value);
}

std::vector<UInt8> NewFile() {
    // The 32 bytes are the 20-byte header and an index head of 12 bytes straight after it. The
    // zero fill supplies the index's entry count of 0.
    std::vector<UInt8> file(CCIDBRemote::kNewFileSize, 0);
    WriteBE32(&file[0], kMagic);
    WriteBE32(&file[4], kHeaderSize);
    WriteBE32(&file[8], CCIDBRemote::kNewFileSize);
    WriteBE16(&file[12], kVersion);
    WriteBE32(&file[16], kHeaderSize);
    WriteBE32(&file[20], kIndex);
    WriteBE32(&file[24], kIndexHeaderSize);
    return file;
}

bool ReadFile(const std::string& path, std::vector<UInt8>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// The whole file goes to a temporary file beside it, which then takes its place.
OSErr ReplaceFile(const std::string& path, const std::vector<UInt8>& bytes) {
    // The temporary file is in the same folder because rename cannot move a file between volumes.
    std::string temp = path + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return ioErr;
    // The data is flushed to disk before the rename, so that the new name does not come to stand
    // for unwritten contents.
    bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is released even when the write
    // has failed.
    ok = close(fd) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return errno == ENOSPC ? dskFulErr : ioErr;
    }
    return noErr;
}

short CodeOf(const LException& e) { return short(e.GetErrorCode()); }

} // namespace

std::string CCIDBRemote::GetRemotePath() {
    short volume;
    long folder;
    FailOSErr(FindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &volume, &folder));
    TFSSpec spec(volume, (unsigned long)folder);
    return spec.GetPosixPath() + "/" + kFileName;
}

void CCIDBRemote::CTOCToTrackList(CTOC& toc, tTrackList& list) {
    list = tTrackList();
    // At most 100 tracks are taken, because the array has 101 entries and the lead-out needs the
    // one after the last track.
    short count = std::min<short>(toc.NumTracks(), 100);
    for (short n = 1; n <= count; ++n) {
        unsigned char msf[3];
        Long2MSF(toc.TrackStart(n), msf);
        list.entries[n - 1] = {toc.Track(n).track, msf[0], msf[1], msf[2],
                               UInt8((toc.Track(n).adrControl & 4) | 1)};
    }
    list.count = count;
    unsigned char msf[3];
    // The lead-out of the last session closes the list, with a number one above the track count.
    Long2MSF(toc.LeadOutStart(toc.NumSessions()), msf);
    list.entries[count] = {UInt32(count + 1), msf[0], msf[1], msf[2], 0};
}

// Hashes the number and start address of each track, 7 bytes per track; the flags and the lead-out
// stay out of the hash. Any change to these bytes or their order gives discs new hashes, and
// albums already stored would no longer be found. An empty list gives a zero hash and id 0.
unsigned long CCIDBRemote::CalculateDiscHashAndIDForTrackList(const tTrackList& list, UInt8 hash[16]) {
    std::memset(hash, 0, 16);
    if (list.count == 0) return 0;
    HDIChecksumStruct sum;
    UHDIChecksum::Init(sum, 4);
    // The size is reduced by one to leave the string's terminating zero out of the hash.
    UHDIChecksum::Update(sum, kCIDBInitVector, sizeof kCIDBInitVector - 1);
    for (long i = 0; i < list.count; ++i) {
        UInt8 bytes[7];
        WriteBE32(bytes, list.entries[i].number);
        bytes[4] = list.entries[i].minutes;
        bytes[5] = list.entries[i].seconds;
        bytes[6] = list.entries[i].frames;
        UHDIChecksum::Update(sum, bytes, sizeof bytes);
    }
    UHDIChecksum::Finalize(sum);
    std::memcpy(hash, sum.data, 16);
    const tTrackEntry& leadOut = list.entries[list.count];
    // The track count goes in the top byte and the lead-out address below it in plain binary: 12
    // tracks ending at 45:30:20 give 0x0C2D1E14. CCDRemote::GetDiscID uses BCD and session 1
    // instead, so the two ids are not interchangeable.
    return (UInt32(list.count) << 24 | UInt32(leadOut.minutes) << 16 | UInt32(leadOut.seconds) << 8 |
            leadOut.frames);
}

unsigned long CCIDBRemote::GetDiscHashAndID(CTOC& toc, unsigned long hash[4]) {
    tTrackList list;
    CTOCToTrackList(toc, list);
    UInt8 bytes[16];
    unsigned long id = CalculateDiscHashAndIDForTrackList(list, bytes);
    for (int i = 0; i < 4; ++i)
        hash[i] = ReadBE32(bytes + 4 * i);
    return id;
}

void CCIDBRemote::CDTocToTrackList(const UInt8* raw, long length, tTrackList& list) {
    list = tTrackList();
    if (!raw || length < 4) return;
    // The reply's length field does not count its own two bytes. With 15 descriptors of 11 bytes
    // the field is 167 and the reply 169 bytes; a shorter buffer limits the walk.
    long available = std::min<long>(ReadBE16(raw) + 2, length);
    tTrackEntry leadOut = {};
    for (long at = 4; at + 11 <= available; at += 11) {
        const UInt8* d = raw + at;
        // Point 0xA2 carries a session's lead-out, and a later one overwrites an earlier one, so
        // the last in the reply is kept. Points 1 to 99 are tracks; other points are skipped.
        if (d[3] == 0xA2)
            leadOut = {0, d[8], d[9], d[10], 0};
        else if (d[3] >= 1 && d[3] <= 99 && list.count < 100)
            list.entries[list.count++] = {d[3], d[8], d[9], d[10], UInt8((d[1] & 4) | 1)};
    }
    leadOut.number = UInt32(list.count + 1);
    list.entries[list.count] = leadOut;
}

OSErr CCIDBRemote::CheckContainer(const Bytes& file) {
    // The minimum size comes first because the version is read directly from byte 12.
    if (file.size() < UInt64(kNewFileSize)) return paramErr;
    if (BE32At(file, 0) != kMagic || BE32At(file, 4) != kHeaderSize || BE32At(file, 8) > file.size() ||
        ReadBE16(&file[12]) != kVersion)
        return paramErr;
    UInt64 index = BE32At(file, 16);
    if (index + kIndexHeaderSize > file.size() || BE32At(file, index) != kIndex) return paramErr;
    UInt64 count = BE32At(file, index + 8);
    UInt64 length = BE32At(file, index + 4);
    // The index must be long enough for its entries, and the entries must lie inside the file. The
    // sums are done in 64 bits so that a large 32-bit count cannot wrap round and pass.
    if (length < kIndexHeaderSize + kEntrySize * count || index + kIndexHeaderSize + kEntrySize * count > file.size())
        return paramErr;
    return noErr;
}

// Copies the album at its allocated size, spare bytes included; FindItem later stops at the used
// size. A file that fails CheckContainer gives false, just like a disc that is not listed.
bool CCIDBRemote::ReadAlbum(const Bytes& file, const UInt8 hash[16], Bytes& album) {
    if (CheckContainer(file) != noErr) return false;
    std::vector<Entry> entries = ReadEntries(file);
    bool found;
    long at = BSearchGE(hash, entries, found);
    if (!found) return false;
    UInt64 offset = entries[size_t(at)].offset;
    if (BE32At(file, offset) != kAlbum || offset + 8 > file.size()) return false;
    // A record reaches no further than the file.
    UInt64 size = BE32At(file, offset + 4);
    if (size < kRecordHead || offset + size > file.size()) return false;
    album.assign(file.begin() + long(offset), file.begin() + long(offset + size));
    return true;
}

void CCIDBRemote::DoRead(CTitles& titles) {
    if (!titles.GetTOC()) LException::Throw(kNotFoundErr);
    Bytes file;
    if (!ReadFile(GetRemotePath(), file)) LException::Throw(1);
    tTrackList list;
    CTOCToTrackList(*titles.GetTOC(), list);
    UInt8 hash[16];
    CalculateDiscHashAndIDForTrackList(list, hash);
    Bytes album;
    if (!ReadAlbum(file, hash, album)) LException::Throw(kNotFoundErr);
    const UInt8* a = album.data();
    UInt64 size = album.size();
    TCFString text;
    UInt32 number;
    // Each setter runs only when its item is found, so missing items leave the values already in
    // titles untouched.
    if (TextItem(a, size, kAlbumName, text)) titles.SetDiscTitle(text);
    if (TextItem(a, size, kArtist, text)) titles.SetDiscArtist(text);
    if (TextItem(a, size, kGenre, text)) titles.SetDiscGenreID(text);
    if (TextItem(a, size, kComposer, text)) titles.SetDiscComposer(text);
    if (NumberItem(a, size, kYear, number)) titles.SetDiscYear(number);
    if (NumberItem(a, size, kDiscCount, number)) titles.fTotalInSet = number;
    if (NumberItem(a, size, kDiscNumber, number)) titles.fNumberInSet = number;
    if (NumberItem(a, size, kCompilation, number)) titles.fCompilation = number != 0;
    if (TextItem(a, size, kMediaID, text)) titles.SetCDDBMediaID(text);
    if (TextItem(a, size, kMuiID, text)) titles.SetCDDBMuiID(text);
    long tracks = std::min(CountItems(a, size, kTrack), kMaxTracks);
    for (long i = 0; i < tracks; ++i) {
        UInt32 length;
        const UInt8* t = FindItem(a, size, kTrack, i, &length);
        if (!t || length < kRecordHead) continue;
        // The stored number is 32 bits wide and is limited to the largest value a short holds
        // before the conversion.
        short n = short(std::min<UInt32>(ReadBE32(t + 8), 0x7FFF));
        if (TextItem(t, length, kTitle, text)) titles.SetTrackTitle(n, text);
        if (TextItem(t, length, kArtist, text)) titles.SetTrackArtist(n, text);
        if (TextItem(t, length, kGenre, text)) titles.SetTrackGenreID(n, text);
        if (TextItem(t, length, kComposer, text)) titles.SetTrackComposer(n, text);
        if (NumberItem(t, length, kYear, number)) titles.SetTrackYear(n, number);
    }
}

short CCIDBRemote::GetTitles(CTitles& titles) {
    try {
        DoRead(titles);
        return 0;
    } catch (const LException& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return kNoMemoryCode;
    }
}

// Builds the album's head, its disc items and its program list. The sizes at 4 and 8 stay zero
// here, because DoPut knows them only after the tracks are added.
CCIDBRemote::Bytes CCIDBRemote::NewAlbum(CTitles& titles, short tracks) {
    Bytes album;
    // One room is for the disc items and one for each track. Six full texts, four numbers, the
    // head and a 99-track program take 3120 + 48 + 12 + 206 = 3386 bytes, which fits in 4096.
    album.reserve(size_t(tracks + 1) * kAlbumRoomPerTrack);
    album.resize(kRecordHead, 0);
    WriteBE32(&album[0], kAlbum);
    PutTextItem(album, kAlbumName, titles.GetDiscTitle());
    PutTextItem(album, kComposer, titles.GetDiscComposer());
    PutTextItem(album, kArtist, titles.GetDiscArtist());
    PutTextItem(album, kGenre, titles.GetDiscGenreID());
    PutNumberItem(album, kYear, UInt32(titles.GetDiscYear()));
    PutNumberItem(album, kDiscNumber, UInt32(titles.fNumberInSet));
    PutNumberItem(album, kDiscCount, UInt32(titles.fTotalInSet));
    PutNumberItem(album, kCompilation, titles.fCompilation ? 1 : 0);
    PutTextItem(album, kMediaID, titles.GetCDDBMediaID());
    PutTextItem(album, kMuiID, titles.GetCDDBMuiID());
    size_t at = album.size();
    album.resize(at + 8 + 2 * size_t(tracks));
    WriteBE32(&album[at], kProgram);
    WriteBE32(&album[at + 4], UInt32(8 + 2 * tracks));
    // Each program pair is the byte 1 and the track number; one byte is enough because DoPut
    // limits tracks to 99.
    for (short i = 1; i <= tracks; ++i) {
        album[at + 8 + 2 * size_t(i - 1)] = 1;
        album[at + 9 + 2 * size_t(i - 1)] = UInt8(i);
    }
    return album;
}

void CCIDBRemote::AddTrack(Bytes& album, CTitles& titles, short track) {
    size_t start = album.size();
    album.resize(start + kRecordHead, 0);
    WriteBE32(&album[start], kTrack);
    WriteBE32(&album[start + 8], UInt32(track));
    PutTextItem(album, kTitle, titles.GetTrackTitle(track));
    // Empty track values are left out of the record, whereas NewAlbum writes the disc's texts even
    // when empty.
    if (!titles.GetTrackComposer(track).IsEmpty()) PutTextItem(album, kComposer, titles.GetTrackComposer(track));
    if (!titles.GetTrackArtist(track).IsEmpty()) PutTextItem(album, kArtist, titles.GetTrackArtist(track));
    if (!titles.GetTrackGenreID(track).IsEmpty()) PutTextItem(album, kGenre, titles.GetTrackGenreID(track));
    if (titles.GetTrackYear(track) != 0) PutNumberItem(album, kYear, UInt32(titles.GetTrackYear(track)));
    PutNumberItem(album, kCompilation, titles.fCompilation ? 1 : 0);
    PutNumberItem(album, kStart, 0);
    PutNumberItem(album, kStop, 0);
    PutNumberItem(album, kVolume, 0x10000);
    PutNumberItem(album, kRating, 0);
    PutNumberItem(album, kJoin, 0);
    // The length can be filled in only now, since the optional items and the texts vary in size.
    WriteBE32(&album[start + 4], UInt32(album.size() - start));
}

OSErr CCIDBRemote::WriteAlbum(Bytes& file, unsigned long id, const UInt8 hash[16], const Bytes& album) {
    OSErr status = CheckContainer(file);
    if (status != noErr) return status;
    std::vector<Entry> entries = ReadEntries(file);
    bool found;
    long position = BSearchGE(hash, entries, found);
    UInt64 index = BE32At(file, 16);
    UInt64 end = BE32At(file, 8);
    UInt64 size = album.size();
    if (found) {
        UInt64 old = entries[size_t(position)].offset;
        if (BE32At(file, old) != kAlbum || old + 8 > file.size()) return paramErr;
        UInt64 oldSize = BE32At(file, old + 4);
        // A rewrite in place needs enough room in the old record, and the record must end before
        // the index.
        if (oldSize >= size && old + oldSize <= index) {
            std::memcpy(&file[old], album.data(), size_t(size));
            // Restores the old allocated size, which the copy has just replaced: 2048 bytes put
            // into a 3072-byte record leave it at 3072, so the whole room remains usable later.
            WriteBE32(&file[old + 4], UInt32(oldSize));
            return noErr;
        }
        // The outgrown record stays in the file marked as a hole, and the entry now points to
        // where the new album will go.
        WriteBE32(&file[old], kHole);
        entries[size_t(position)].offset = UInt32(index);
    } else {
        Entry entry;
        std::memcpy(entry.hash, hash, 16);
        entry.offset = UInt32(index);
        entry.id = UInt32(id);
        entries.insert(entries.begin() + position, entry);
        end += kEntrySize;
    }
    end += size;
    // The album takes the index's place and the index moves behind it. For a first album of 3072
    // bytes in a new file, the index goes from 20 to 3092 and the end from 32 to 32 + 24 + 3072 =
    // 3128.
    UInt64 newIndex = index + size;
    if (end > 0xFFFFFFFFull) return paramErr;
    file.resize(size_t(std::max<UInt64>(end, newIndex + kIndexHeaderSize + kEntrySize * entries.size())), 0);
    WriteBE32(&file[8], UInt32(end));
    WriteBE32(&file[16], UInt32(newIndex));
    // This overwrites the old index, which is why the entries had to be read into memory
    // beforehand.
    std::memcpy(&file[index], album.data(), size_t(size));
    WriteBE32(&file[newIndex], kIndex);
    WriteBE32(&file[newIndex + 4], UInt32(kIndexHeaderSize + kEntrySize * entries.size()));
    WriteBE32(&file[newIndex + 8], UInt32(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        UInt8* e = &file[newIndex + kIndexHeaderSize + kEntrySize * i];
        std::memcpy(e, entries[i].hash, 16);
        WriteBE32(e + 16, entries[i].offset);
        WriteBE32(e + 20, entries[i].id);
    }
    return noErr;
}

void CCIDBRemote::DoPut(CTitles& titles) {
    if (!titles.GetTOC()) LException::Throw(kNotFoundErr);
    tTrackList list;
    CTOCToTrackList(*titles.GetTOC(), list);
    UInt8 hash[16];
    unsigned long id = CalculateDiscHashAndIDForTrackList(list, hash);
    short tracks = std::min<short>(titles.GetLastIndex(), kMaxTracks);
    Bytes album = NewAlbum(titles, tracks);
    for (short i = 1; i <= tracks; ++i) {
        // Each track record must fit in the room left of the album's buffer.
        if (album.size() + kAlbumRoomPerTrack > size_t(tracks + 1) * kAlbumRoomPerTrack) LException::Throw(paramErr);
        AddTrack(album, titles, i);
    }
    // The used size is taken before padding and the allocated size after it: 2500 bytes are stored
    // as used 2500, allocated 3072. The spare room lets slightly longer titles be rewritten in
    // place.
    WriteBE32(&album[8], UInt32(album.size()));
    album.resize((album.size() + kRecordGranule - 1) / kRecordGranule * kRecordGranule, 0);
    WriteBE32(&album[4], UInt32(album.size()));

    std::string path = GetRemotePath();
    Bytes file;
    if (!ReadFile(path, file)) file = NewFile();
    // All changes so far are in memory, so a failure here leaves the file on disk as it was.
    FailOSErr(WriteAlbum(file, id, hash, album));
    FailOSErr(ReplaceFile(path, file));
}

short CCIDBRemote::PutTitles(CTitles& titles) {
    try {
        DoPut(titles);
        return 0;
    } catch (const LException& e) {
        return CodeOf(e);
    } catch (const std::bad_alloc&) {
        return kNoMemoryCode;
    }
}
