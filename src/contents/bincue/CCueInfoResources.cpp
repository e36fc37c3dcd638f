// An image's audio tracks seen as the resources of a Sound Designer II
// region file, so that the region reader can play them: the sample format,
// the disc's name, a region per audio track and a marker at each track start.
#include "src/contents/bincue/CCueInfo.h"

#include "base/Endian.h"
#include "base/MacMemory.h"

#include <cstring>

namespace {

// Builds big-endian resource blocks from the track table, new on each call. GetResource picks the
// answer by type and ID: strings and small fixed blocks are made on the spot, the region and
// marker lists by GetRegionList and GetMarkerList. Both lists count the audio tracks, allocate the
// exact size, then fill the block in a second pass, so both passes must use the same test,
// IsAudioRecord. An unknown request or a failed allocation gives null.
constexpr UInt32 kStringType = 'STR ';
constexpr UInt32 kAlbumTitleType = 'KAat';
constexpr UInt32 kAlbumIDType = 'KAid';
constexpr UInt32 kAlbumTrackType = 'KAit';
constexpr UInt32 kRegionListType = 'ddRL';
constexpr UInt32 kMarkerListType = 'sdML';
constexpr short kSoundResourceID = 1000;

constexpr long kRegionHeaderSize = 18;
// 24 bytes of fields and a 32-byte name that includes its length byte.
constexpr long kRegionRecordSize = 56;
constexpr long kMarkerHeaderSize = 8;
// 20 bytes of fields plus the 11 characters of kMarkerText, so a new text needs a new size.
constexpr long kMarkerRecordSize = 31;
constexpr long kRegionNameSize = 32;
// A CD sector holds 588 stereo frames of 16-bit samples, 4 bytes each.
constexpr SInt32 kFramesPerSector = 588;
constexpr SInt32 kBytesPerFrame = 4;
constexpr UInt16 kMarkerKind = 0x5F6E;
constexpr char kMarkerText[] = "Track Start";

// The size test matters because the lists turn sectors into frames at 2352 / 4 = 588.
bool IsAudioRecord(const BinTrackInfo& track) { return track.mode == kBinModeAudio && track.sectorSize == 2352; }

Handle NewBlock(long size) { return NewHandleClear(size); }

Handle PrefixedString(const unsigned char* text) {
    Handle h = NewBlock(text[0] + 1);
    if (h) std::memcpy(*h, text, text[0] + 1);
    return h;
}

Handle PrefixedString(const char* text) {
    unsigned char prefixed[256];
    // One byte holds the length, so the text may have at most 255 characters.
    prefixed[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(prefixed + 1, text, prefixed[0]);
    return PrefixedString(prefixed);
}

} // namespace

Handle CCueInfo::GetResource(unsigned long type, short id) const {
    if (type == kStringType) {
        // Bytes a sample, then frames a second and channels; 2 * 2 agrees with kBytesPerFrame.
        if (id == 1000) return PrefixedString("2");
        if (id == 1001) return PrefixedString("44100");
        if (id == 1002) return PrefixedString("2");
        return nullptr;
    }
    if (type == kAlbumTitleType && id == 0) {
        TCFString name;
        GetTrackName(0, name);
        unsigned char text[256];
        return PrefixedString(name.PString(text, 255));
    }
    if (type == kAlbumIDType && id == 0) return NewBlock(14);
    if (type == kAlbumTrackType && id >= 1 && id <= fNumTracks) {
        Handle h = NewBlock(16);
        if (h) (*h)[1] = 1;
        return h;
    }
    if (type == kRegionListType && id == kSoundResourceID) return GetRegionList();
    if (type == kMarkerListType && id == kSoundResourceID) return GetMarkerList();
    return nullptr;
}

// Regions run in sample frames, each from its pregap on when that lies in the
// image.
Handle CCueInfo::GetRegionList() const {
    long audioTracks = 0;
    for (short i = 0; i < fNumTracks; ++i) audioTracks += IsAudioRecord(fTracks[i]);
    Handle h = NewBlock(kRegionHeaderSize + kRegionRecordSize * audioTracks);
    if (!h) return nullptr;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    WriteBE16(p, 1);
    WriteBE32(p + 2, 12);
    WriteBE32(p + 6, kRegionRecordSize);
    WriteBE32(p + 10, 0);
    // One above the highest number a region can have, which is i + 1 for the last track.
    WriteBE32(p + 14, UInt32(fNumTracks + 1));
    p += kRegionHeaderSize;
    for (short i = 0; i < fNumTracks; ++i) {
        const BinTrackInfo& track = fTracks[i];
        if (!IsAudioRecord(track)) continue;
        // The offset points at index1, so the gap held in the image is taken off: offset 2704800
        // with indexes 1000 and 1150 gives 676200 - 88200 = 588000.
        SInt32 start = track.offset / kBytesPerFrame - (track.index1 - track.index0) * kFramesPerSector;
        // Added in 64 bits, since offset plus length may pass the SInt32 range before the
        // division.
        SInt32 end = SInt32((SInt64(track.offset) + track.byteLength) / kBytesPerFrame);
        // Numbered by place in the table, so an audio track that follows one data track gets
        // region 2.
        WriteBE32(p, UInt32(i + 1));
        WriteBE32(p + 4, UInt32(start));
        WriteBE32(p + 8, UInt32(end));
        WriteBE32(p + 12, UInt32(start));
        TCFString name;
        GetTrackName(short(i + 1), name);
        // A length byte and at most 31 characters fit the record's last 32 bytes.
        name.Substring(0, std::min<long>(name.Length(), kRegionNameSize - 1)).PString(p + 24, kRegionNameSize - 1);
        p += kRegionRecordSize;
    }
    return h;
}

Handle CCueInfo::GetMarkerList() const {
    long audioTracks = 0;
    for (short i = 0; i < fNumTracks; ++i) audioTracks += IsAudioRecord(fTracks[i]);
    Handle h = NewBlock(kMarkerHeaderSize + kMarkerRecordSize * audioTracks);
    if (!h) return nullptr;
    UInt8* p = reinterpret_cast<UInt8*>(*h);
    WriteBE16(p, 1);
    WriteBE32(p + 2, 0);
    WriteBE16(p + 6, UInt16(audioTracks));
    p += kMarkerHeaderSize;
    UInt16 marker = 0;
    for (short i = 0; i < fNumTracks; ++i) {
        const BinTrackInfo& track = fTracks[i];
        if (!IsAudioRecord(track)) continue;
        WriteBE16(p, 1);
        WriteBE16(p + 2, 1);
        // The marker sits at index1, after the pregap, while the region may start before it.
        WriteBE32(p + 4, UInt32(track.offset / kBytesPerFrame));
        WriteBE32(p + 8, 0);
        WriteBE16(p + 12, kMarkerKind);
        // Counts audio tracks from 1 without gaps, unlike the region numbers.
        WriteBE16(p + 14, ++marker);
        WriteBE32(p + 16, sizeof kMarkerText - 1);
        std::memcpy(p + 20, kMarkerText, sizeof kMarkerText - 1);
        p += kMarkerRecordSize;
    }
    return h;
}
