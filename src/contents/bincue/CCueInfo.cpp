/*
 * Stores a parsed cue sheet and answers questions about it. Each object owns a table of 99
 * records, allocated at construction and reused by Reset and assignment; fNumTracks says how many
 * of them count. Track queries reach the table through one bounds check, Track, and give a neutral
 * value when it returns null, so only GetTrackInfo reports a bad number as an error. Number 0
 * means the disc for names and artists and is out of range elsewhere.
 */
#include "src/contents/bincue/CCueInfo.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <new>

// The values follow the struct's order, in which each maximum comes before its minimum: first the
// image's two limits, then the sheet's.
const tBinExtensions CCueInfo::sBinExtensions = {{".bin", ".img", ".wav"}, 0x7FFFFFFF, 307200, 65536, 16};

namespace {

std::unique_ptr<BinTrackInfo[]> NewTrackTable() {
    // The nothrow form returns null instead of throwing std::bad_alloc, so that a shortage of
    // memory surfaces as the program's own exception.
    std::unique_ptr<BinTrackInfo[]> table(new (std::nothrow) BinTrackInfo[CCueInfo::kMaxTracks]);
    if (!table) LException::Throw(kNilObjectErr);
    std::memset(table.get(), 0, sizeof(BinTrackInfo) * CCueInfo::kMaxTracks);
    return table;
}

// A length-prefixed copy of a zero-terminated text of at most max characters.
void CopyPrefixed(const char* text, long max, unsigned char* out) {
    // The scan stops at max even when no zero is found. The length must fit the one byte in front:
    // "ABC" becomes 3, A, B, C, with no terminating zero, so out needs max + 1 bytes.
    long length = long(strnlen(text, max));
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
}

} // namespace

// The table has to exist before Reset, which writes zeros into it.
CCueInfo::CCueInfo() : fTracks(NewTrackTable()) { Reset(); }

CCueInfo::CCueInfo(const CCueInfo& other) : fTracks(NewTrackTable()) { CopyFrom(other); }

CCueInfo& CCueInfo::operator=(const CCueInfo& other) {
    // Copying an object onto itself would hand memcpy overlapping blocks, which is undefined.
    if (this != &other) CopyFrom(other);
    return *this;
}

CCueInfo::~CCueInfo() = default;

// The new blocks are had before anything changes, so a failed copy leaves the
// receiver as it was.
void CCueInfo::CopyFrom(const CCueInfo& other) {
    std::unique_ptr<UInt8[]> cdText;
    if (other.fCDTextData) {
        cdText.reset(new (std::nothrow) UInt8[other.fCDTextLength]);
        if (!cdText) LException::Throw(kNilObjectErr);
        std::memcpy(cdText.get(), other.fCDTextData.get(), other.fCDTextLength);
    }
    fNumTracks = other.fNumTracks;
    fNumDataTracks = other.fNumDataTracks;
    fNumAudioTracks = other.fNumAudioTracks;
    fEndPosition = other.fEndPosition;
    std::memcpy(fImageName, other.fImageName, sizeof fImageName);
    std::memcpy(fCDTextFileName, other.fCDTextFileName, sizeof fCDTextFileName);
    std::memcpy(fMCN, other.fMCN, sizeof fMCN);
    std::memcpy(fDiscTitle, other.fDiscTitle, sizeof fDiscTitle);
    std::memcpy(fDiscPerformer, other.fDiscPerformer, sizeof fDiscPerformer);
    std::memcpy(fDiscSongwriter, other.fDiscSongwriter, sizeof fDiscSongwriter);
    fTextEncoding = other.fTextEncoding;
    fDescription = other.fDescription;
    // Both tables hold kMaxTracks records, so the copy fits whatever the counts are. The texts lie
    // inside the records, so copying the bytes copies them too.
    std::memcpy(fTracks.get(), other.fTracks.get(), sizeof(BinTrackInfo) * kMaxTracks);
    fCDTextData = std::move(cdText);
    fCDTextLength = other.fCDTextLength;
}

void CCueInfo::Reset() {
    fNumTracks = 0;
    fNumDataTracks = 0;
    fNumAudioTracks = 0;
    fEndPosition = 0;
    // A zero in the first byte is enough to make a text empty; the rest of its old bytes stay.
    fImageName[0] = fCDTextFileName[0] = fMCN[0] = '\0';
    fDiscTitle[0] = fDiscPerformer[0] = fDiscSongwriter[0] = '\0';
    fTextEncoding = kTextEncodingMacRoman;
    fDescription = TCFString();
    // A zeroed record has mode 0, which reads as audio, so it is the count and not the record that
    // tells whether a track exists.
    std::memset(fTracks.get(), 0, sizeof(BinTrackInfo) * kMaxTracks);
    fCDTextData.reset();
    fCDTextLength = 0;
}

const BinTrackInfo* CCueInfo::Track(short track) const {
    // Track 3 is entry 2 of the table; zero, negative numbers and numbers past the count give
    // null.
    if (track < 1 || track > fNumTracks) return nullptr;
    return &fTracks[track - 1];
}

SInt32 CCueInfo::GetTrackInfo(short track, BinTrackInfo& info) const {
    const BinTrackInfo* record = Track(track);
    if (!record) {
        // The caller gets defined bytes even on failure, but they look like an audio track, so the
        // returned code must be checked.
        std::memset(&info, 0, sizeof info);
        return paramErr;
    }
    info = *record;
    return noErr;
}

UInt8 CCueInfo::GetTrackMode(short track) const {
    const BinTrackInfo* record = Track(track);
    return record ? record->mode : UInt8(kBinModeNone);
}

bool CCueInfo::GetCopyProhibited(short track) const {
    const BinTrackInfo* record = Track(track);
    // The sheet's flag grants permission, so the answer is its inverse: flags 0x01 give true, 0x03
    // false. A track that does not exist counts as not prohibited.
    return record && !(record->flags & kBinFlagCopyPermitted);
}

bool CCueInfo::GetPreEmphasis(short track) const {
    const BinTrackInfo* record = Track(track);
    return record && (record->flags & kBinFlagPreEmphasis);
}

UInt8 CCueInfo::GetTrackEncoding(short track) const {
    const BinTrackInfo* record = Track(track);
    return record ? record->fileType : UInt8(kBinFileBinary);
}

SInt32 CCueInfo::GetNumSectors(short track) const {
    const BinTrackInfo* record = Track(track);
    return record ? record->numSectors : 0;
}

SInt32 CCueInfo::GetSectorSize(short track) const {
    const BinTrackInfo* record = Track(track);
    // A missing track gives 0, so a caller must test the result before dividing by it.
    return record ? record->sectorSize : 0;
}

bool CCueInfo::HasPregapData(short track) const {
    const BinTrackInfo* record = Track(track);
    return record && record->pregapInImage;
}

SInt32 CCueInfo::GetPregapSize(short track) const {
    const BinTrackInfo* record = Track(track);
    return record ? record->pregap : 0;
}

SInt32 CCueInfo::GetPostgapSize(short track) const {
    const BinTrackInfo* record = Track(track);
    return record ? record->postgap : 0;
}

void CCueInfo::GetISRC(short track, unsigned char* out) const {
    const BinTrackInfo* record = Track(track);
    CopyPrefixed(record ? record->isrc : "", kISRCLength, out);
}

void CCueInfo::GetMCN(unsigned char* out) const { CopyPrefixed(fMCN, kMCNLength, out); }

bool CCueInfo::GetCDTextFileName(char* out) const {
    // Copies the whole field however short the name is, so out must have its full size even when
    // the result is false.
    std::memcpy(out, fCDTextFileName, sizeof fCDTextFileName);
    return fCDTextFileName[0] != '\0';
}

void CCueInfo::GetTrackName(short track, TCFString& name) const {
    // Cleared first, so a track number out of range leaves an empty name and not the caller's old
    // one.
    name = TCFString();
    if (track == 0) {
        // The disc's name falls back in steps: its title, the image's name without suffix, then a
        // fixed text chosen by the first track's mode.
        if (fDiscTitle[0])
            name = TCFString(fDiscTitle, fTextEncoding);
        else if (fImageName[0])
            name = TCFString(fImageName, fTextEncoding).RemoveSuffix();
        else
            name = TCFString(fNumTracks > 0 && fTracks[0].mode != kBinModeAudio ? "Untitled CD" : "Audio CD");
        return;
    }
    const BinTrackInfo* record = Track(track);
    if (!record) return;
    if (record->title[0]) {
        name = TCFString(record->title, fTextEncoding);
        return;
    }
    // A third track without a title is called "3 Audio Track" or, in any other mode, "3 Data
    // Track".
    const char* kind = record->mode == kBinModeAudio ? "Audio" : "Data";
    name = TCFString::Int(int(track)) + TCFString(" ") + TCFString(kind) + TCFString(" Track");
}

void CCueInfo::GetArtist(short track, TCFString& artist) const {
    artist = TCFString();
    if (track == 0) {
        artist = TCFString(fDiscPerformer, fTextEncoding);
        return;
    }
    // Unlike GetTrackName, this makes up no text when the performer is not given.
    if (const BinTrackInfo* record = Track(track)) artist = TCFString(record->performer, fTextEncoding);
}

const UInt8* CCueInfo::GetCDTextData(long& length) const {
    length = fCDTextData ? fCDTextLength : 0;
    // The bytes still belong to this object; Reset, an assignment or another ReadCDTextFile frees
    // them, so the pointer must not be kept across those.
    return fCDTextData.get();
}
