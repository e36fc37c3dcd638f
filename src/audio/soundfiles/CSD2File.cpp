/*
 * Reads the format, sample range and markers of a Sound Designer II file out of its resource fork,
 * while the samples stay in the data fork. ParseSound makes that resource file current first,
 * because the helpers fetch with Get1Resource, which looks only there. The format must be taken
 * before anything else: its frame size turns the fork's length, or a region's frame numbers, into
 * a frame count and a data start. The marker list is kept in memory, so GetMarkers can work on it
 * after the parse.
 */
#include "src/audio/soundfiles/CSD2File.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/audio/soundfiles/SoundFileStrings.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/text/UStrings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr short kSoundResourceID = 1000;
constexpr short kSampleSizeID = 1000;
constexpr short kSampleRateID = 1001;
constexpr short kChannelsID = 1002;
constexpr long kRegionHeaderSize = 6;
constexpr long kRegionNameOffset = 24;
constexpr long kMarkerCountOffset = 6;
constexpr long kMarkersOffset = 8;
constexpr long kMarkerHeaderSize = 20;
// Markers in the sound's last second are left out.
constexpr SInt64 kMarkerEndMargin = 44100;

// Resources are outside input: sizes are taken from what was loaded.
long ResourceSize(Handle h) {
    // A negative disk size means the Resource Manager could not tell it. Otherwise the smaller
    // size wins, so callers never read past the loaded block.
    long size = GetResourceSizeOnDisk(h);
    long loaded = GetHandleSize(h);
    return size < 0 ? loaded : std::min(size, loaded);
}

// The file's own 'STR ' resource; another file's text of that id would give
// the file a format that is not its own.
void ReadText(short id, Str255 text) {
    Handle h = FailNILRes(Get1Resource('STR ', id));
    long size = ResourceSize(h);
    // The first byte claims the length, but only size - 1 bytes can follow it: a 4-byte resource
    // claiming 200 yields 3 characters. An empty resource yields an empty string.
    long length = size > 0 ? std::min<long>(UInt8((*h)[0]), size - 1) : 0;
    text[0] = UInt8(length);
    if (length > 0) std::memcpy(text + 1, *h + 1, size_t(length));
    ReleaseResource(h);
}

// Leading sign and digits, as the toolbox read numbers; out-of-range values
// stop growing rather than wrap.
long TextToNumber(const Str255 text) {
    long value = 0;
    int i = 1;
    bool negative = text[0] >= 1 && (text[1] == '-' || text[1] == '+');
    if (negative) negative = text[i++] == '-';
    // Once the value reaches 100000000 further digits are passed over, so the result stays at or
    // below 999999999 and fits 32 bits. "16 bit" gives 16; text without leading digits gives 0.
    for (; i <= text[0] && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value < 100000000) value = value * 10 + (text[i] - '0');
    return negative ? -value : value;
}

SInt32 TruncatedHertz(double rate) {
    // The test is negated so that a NaN, which fails both comparisons, also answers 0.
    if (!(rate > -2147483648.0 && rate < 2147483648.0)) return 0;
    return SInt32(std::trunc(rate));
}

} // namespace

CSD2File::CSD2File() = default;

CSD2File::CSD2File(long region) : fRegion(region) {}

CSD2File::~CSD2File() {
    AdoptMarkers(nullptr);
}

// The object owns the handle it holds and frees it with DisposeHandle, so a resource handle must
// be detached before it is passed in.
void CSD2File::AdoptMarkers(Handle markers) {
    if (fMarkers) DisposeHandle(fMarkers);
    fMarkers = markers;
}

void CSD2File::GetDescription(TCFString& name, TCFString& kind) {
    name = GetName();
    kind = TCFString(kSoundFileKinds, kSD2Kind);
}

void CSD2File::ParseSound() {
    fSoundInfo = tSoundInfo();
    fDataStart = 0;
    StCurrentResFile saved;
    CResFile resources;
    resources.Specify(fFile);
    resources.Open(fsRdPerm);
    resources.MakeCurrent();
    TakeFormat();
    if (fRegion != 0) {
        TakeRegion();
    } else {
        // A partial frame at the end is not counted: with 4 bytes per frame, a fork of 4003 bytes
        // holds 1000 frames. TakeFormat has already refused a frame size of zero.
        Int64 frames = GetLength() / Int64(fSoundInfo.bytesPerFrame);
        fSoundInfo.numFrames = SInt32(frames.Lo32());
    }
    Handle markers = Get1Resource('sdML', kSoundResourceID);
    // A handle still belonging to the resource file would go when that file closes; detaching
    // makes it ours to keep and dispose of.
    if (markers) DetachResource(markers);
    AdoptMarkers(markers);
}

void CSD2File::TakeFormat() {
    Str255 text;
    ReadText(kSampleSizeID, text);
    long sampleBytes = TextToNumber(text);
    ReadText(kSampleRateID, text);
    double rate = PStr2Double(text);
    ReadText(kChannelsID, text);
    long channels = TextToNumber(text);
    // Every length and position divides by the frame size.
    if (sampleBytes <= 0 || channels <= 0 || sampleBytes > 0xFFF || channels > 0x7FFF) LException::Throw(paramErr);
    // The limits above make these casts fit: 4095 bytes are 32760 bits, and 32767 channels of 4095
    // bytes make a frame of 134180865 bytes.
    fSoundInfo.sampleSize = SInt16(sampleBytes * 8);
    fSoundInfo.sampleRate = TruncatedHertz(rate);
    fSoundInfo.numChannels = SInt16(channels);
    fSoundInfo.bytesPerFrame = SInt32(channels * sampleBytes);
    fSoundInfo.reserved = 1;
}

void CSD2File::TakeRegion() {
    Handle list = FailNILRes(Get1Resource('ddRL', kSoundResourceID));
    const UInt8* p = reinterpret_cast<const UInt8*>(*list);
    SInt64 size = ResourceSize(list);
    // The two lengths below are read at offsets 2 and 6, so ten bytes must be there first.
    if (size < kRegionHeaderSize + 4 || ReadBE16(p) != 1) LException::Throw(paramErr);
    SInt64 headerRest = ReadBE32(p + 2);
    SInt64 recordSize = ReadBE32(p + 6);
    // A record must hold the fields read from it, the name's length byte
    // included, and the records must start inside the resource.
    if (recordSize <= kRegionNameOffset || headerRest + kRegionHeaderSize > size) LException::Throw(paramErr);
    // Only whole records count. With 4 as the header's rest, records start at byte 10; a 110-byte
    // resource with 50-byte records then holds 2.
    SInt64 count = (size - (headerRest + kRegionHeaderSize)) / recordSize;
    for (SInt64 i = 0; i < count; ++i) {
        const UInt8* record = p + kRegionHeaderSize + headerRest + i * recordSize;
        if (SInt32(ReadBE32(record)) != fRegion) continue;
        SInt64 first = SInt32(ReadBE32(record + 4));
        SInt64 end = SInt32(ReadBE32(record + 8));
        SInt64 bytesPerFrame = fSoundInfo.bytesPerFrame;
        // The end frame is exclusive and may equal the file's end. With 4-byte frames, a region
        // from 1000 to 5000 has 4000 frames and starts at byte 4000.
        if (first < 0 || end < first || Int64(end * bytesPerFrame) > GetLength()) LException::Throw(paramErr);
        // The name is cut at the record's end: a 40-byte record has room for 15 characters after
        // the length byte at 24.
        long nameLength = std::min<long>(record[kRegionNameOffset], long(recordSize - kRegionNameOffset - 1));
        Str255 name;
        name[0] = UInt8(nameLength);
        std::memcpy(name + 1, record + kRegionNameOffset + 1, size_t(nameLength));
        fRegionName = TCFString(name);
        fSoundInfo.numFrames = SInt32(end - first);
        fDataStart = Int64(first * bytesPerFrame);
        return;
    }
    LException::Throw(resNotFound);
}

short CSD2File::GetMarkers(short kinds, short max, unsigned long* positions) {
    if (!fMarkers || kinds == 0 || max <= 0 || fSoundInfo.bytesPerFrame <= 0) return 0;
    // Marker positions count from the start of the file, so the region's first frame is recovered
    // from its byte offset; for a whole file it is 0.
    SInt64 regionStart = (fDataStart / Int64(fSoundInfo.bytesPerFrame)).Value();
    SInt64 regionEnd = regionStart + fSoundInfo.numFrames - kMarkerEndMargin;
    const UInt8* p = reinterpret_cast<const UInt8*>(*fMarkers);
    SInt64 size = GetHandleSize(fMarkers);
    if (size < kMarkersOffset) return 0;
    long listed = ReadBE16(p + kMarkerCountOffset);
    std::vector<UInt32> found;
    SInt64 offset = kMarkersOffset;
    // The limit applies in list order, before sorting. A list cut short ends the loop and keeps
    // what was found.
    for (long i = 0; i < listed && short(found.size()) < max; ++i) {
        if (offset + kMarkerHeaderSize > size) break;
        const UInt8* record = p + offset;
        UInt16 kind = ReadBE16(record);
        SInt64 position = ReadBE32(record + 4);
        bool selected = (kind == 1 && (kinds & 1)) || (kind == 2 && (kinds & 2));
        // For a sound of 100000 frames starting at frame 1000, positions from 1001 to 56899 pass,
        // and 2000 is stored as 1000.
        if (selected && position > regionStart && position < regionEnd) found.push_back(UInt32(position - regionStart));
        // Records vary in length: the number at offset 16 says how many bytes follow the fixed 20.
        offset += kMarkerHeaderSize + SInt64(ReadBE32(record + 16));
    }
    if (positions) {
        std::sort(found.begin(), found.end());
        std::copy(found.begin(), found.end(), positions);
    }
    return short(found.size());
}
