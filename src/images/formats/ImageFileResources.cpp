/*
 * Describes an audio disc image in resources and reads a sound file's sample format back. The
 * writer walks the tracks once, collecting regions and markers in memory, and touches the current
 * resource file only after the last track, so a missing track throws before anything is written.
 * The readers turn decimal strings into numbers and check their range. Sorting hands its array to
 * index-only callbacks through one shared pointer, so only one sort may run at a time.
 */
#include "src/images/formats/ImageFileResources.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/collections/qsortplusplus.h"
#include "src/images/formats/CImageFileResources.h"
#include "src/images/formats/CSd2MarkersArray.h"
#include "src/images/formats/CSd2RegionDataArray.h"
#include "src/images/formats/ImageResourceFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kFramesPerBlock = 588;
constexpr long kMinTrackBlocks = 300;
constexpr short kMaxIndexPoints = 49;

void SetName(Str31 name, const char* text) {
    size_t n = std::min<size_t>(std::strlen(text), 31);
    name[0] = UInt8(n);
    std::memcpy(name + 1, text, n);
}

// The decimal value of a 'STR ' resource; false when it is missing.
bool ReadNumber(short id, bool currentFileOnly, double& value) {
    Handle text = currentFileOnly ? Get1Resource('STR ', id) : GetResource('STR ', id);
    if (!text) return false;
    const long size = long(GetHandleSize(text));
    char digits[256] = {};
    // The Pascal length byte is held to what the handle really contains, and an empty handle gives
    // no digits and so the value 0. At most 255 characters are copied, which leaves the buffer's
    // final zero in place.
    const size_t n = size > 0 ? std::min<size_t>(UInt8((*text)[0]), size_t(size - 1)) : 0;
    std::memcpy(digits, *text + 1, n);
    value = std::strtod(digits, nullptr);
    ReleaseResource(text);
    return true;
}

// Set only while SortRegions runs, because its callbacks receive nothing but indexes.
CSd2RegionDataArray* sSortedRegions = nullptr;

int CompareStarts(unsigned long i, unsigned long j) {
    SDII_RegionRec a, b;
    // The sort counts from 0 and the array from 1.
    sSortedRegions->GetArrayItem(&a, long(i) + 1);
    sSortedRegions->GetArrayItem(&b, long(j) + 1);
    return a.start < b.start ? -1 : a.start > b.start ? 1 : 0;
}

void SwapRegions(unsigned long i, unsigned long j) {
    sSortedRegions->Swap(long(i) + 1, long(j) + 1);
}

} // namespace

void WriteImageFileResources(CDisc* disc) {
    CSd2RegionDataArray regions;
    CSd2MarkersArray markers;
    // With the usual 150-block pause, track 1 then starts at block 0.
    long position = -150;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (!track) LException::Throw(kNilObjectErr);
        const long start = position + track->GetPauseBeforeTrack();
        // The pause after the track counts towards the minimum: 200 sectors and a pause of 75 make
        // 275, raised to 300.
        const long length = std::max(kMinTrackBlocks, track->GetPauseAfterTrack() + track->GetNumSectors());
        TCFString name, info;
        track->GetDescription(name, info, nullptr);

        SDII_RegionRec region;
        region.id = i;
        region.start = SInt32(start * kFramesPerBlock);
        // Pregap data belongs to the region, so the region begins where the previous track ended
        // and a marker keeps the real start. With position 1000 and a pause of 150, the region
        // starts at frame 588000 and the marker is at 676200.
        if (track->HasPregapData()) {
            region.start = SInt32(position * kFramesPerBlock);
            SDII_MarkerInfo trackStart;
            trackStart.position = SInt32(start * kFramesPerBlock);
            trackStart.type = 1;
            SetName(trackStart.name, "Track Start");
            markers.PutMarker(&trackStart);
        }
        region.end = SInt32((start + length) * kFramesPerBlock);
        region.start2 = region.start;
        Str255 text;
        name.PString(text, 31);
        std::memcpy(region.name, text, size_t(std::min<UInt8>(text[0], 31)) + 1);
        region.name[0] = std::min<UInt8>(text[0], 31);
        regions.Add(&region);
        // From here on position is the end of this track, which both the index check below and the
        // next track rely on.
        position = start + length;

        unsigned long offsets[kMaxIndexPoints] = {};
        // The count is capped because the track may report more points than the array holds.
        const short count = std::min(track->GetMarkers(kMaxIndexPoints, offsets), kMaxIndexPoints);
        for (short j = 0; j < count; ++j) {
            const long at = start + long(offsets[j]);
            // Index points at or past the end of the track are dropped.
            if (at >= position) continue;
            SDII_MarkerInfo index;
            index.position = SInt32(at * kFramesPerBlock);
            index.type = 1;
            char label[16];
            // Index 1 is the track start itself, so the first offset is labelled "index 2".
            std::snprintf(label, sizeof label, "index %d", j + 2);
            SetName(index.name, label);
            markers.PutMarker(&index);
        }
    }
    regions.WriteToCurrResFile(nullptr);
    markers.WriteToCurrResFile();
    CImageFileResources(disc).WriteToCurrResFile();
}

namespace {

// A count or size that a short holds; anything else is a damaged resource.
short ShortValue(double value) {
    // The range is checked before the conversion, as an out-of-range one is undefined; NaN passes
    // both comparisons and needs the separate test.
    if (!std::isfinite(value) || value < -32768.0 || value > 32767.0) LException::Throw(paramErr);
    return short(value);
}

double RateValue(double value) {
    if (!std::isfinite(value)) LException::Throw(paramErr);
    return value;
}

} // namespace

void ReadSd2CoreResources(short* channels, short* sampleSize, double* sampleRate, unsigned char throwFail,
                          unsigned char currentFileOnly) {
    double value = 0;
    // Without throwFail, a missing resource leaves the caller's output as it was.
    auto read = [&](short id) {
        if (ReadNumber(id, currentFileOnly, value)) return true;
        if (throwFail) LException::Throw(resNotFound);
        return false;
    };
    if (sampleSize && read(1000)) *sampleSize = ShortValue(value);
    if (sampleRate && read(1001)) *sampleRate = RateValue(value);
    if (channels && read(1002)) *channels = ShortValue(value);
}

void ReadSd2CoreResourcesFSSpec(const TFSSpec& file, short* channels, short* sampleSize, double* sampleRate) {
    try {
        // Makes the fork the current file, which the current-file-only lookup below depends on.
        StImageResourceFile fork(file);
        ReadSd2CoreResources(channels, sampleSize, sampleRate, true, true);
    } catch (...) {
        // A later resource can fail after earlier outputs were set, so all of them are cleared
        // before the failure goes on.
        if (channels) *channels = 0;
        if (sampleSize) *sampleSize = 0;
        if (sampleRate) *sampleRate = 0;
        throw;
    }
}

void SortRegions(CSd2RegionDataArray& regions) {
    sSortedRegions = &regions;
    qsortplusplus((unsigned long)regions.GetNumItems(), CompareStarts, SwapRegions);
    sSortedRegions = nullptr;
}

void ReportIFErrAndThrow(short list, short item, const TCFString&) {
    UMessenger::PostMessage(list, item);
    LException::Throw(kSilentErr);
}
