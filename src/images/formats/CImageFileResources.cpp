/*
 * Moves an audio disc's flags, codes and name between a disc object, the resources of an image
 * file and an array with one ImageTrackInfo per track. One constructor asks the disc and its
 * tracks, the other opens the file's resource fork and parses it. WriteToCurrResFile then stores
 * everything in whichever resource file is current, so the caller must select one first. Array
 * item i stands for track i and for 'KAit' i, so tracks have to be added in order.
 */
#include "src/images/formats/CImageFileResources.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/ImageFileResources.h"
#include "src/images/formats/ImageResourceFiles.h"
#include "src/images/formats/ImageResourceWriting.h"

#include <algorithm>
#include <cstring>

namespace {

// Two flag bytes, then a count byte and up to 13 characters: 2 + 1 + 13 = 16.
constexpr long kTrackRecordSize = 16;
constexpr long kUPCRecordSize = 14;
constexpr UInt8 kMaxCode = 13;

// A length-prefixed code cut to 13 characters.
void CopyCode(unsigned char* to, const unsigned char* from) {
    const UInt8 n = std::min<UInt8>(from[0], kMaxCode);
    to[0] = n;
    std::memcpy(to + 1, from + 1, n);
}

} // namespace

CImageFileResources::CImageFileResources(CDisc* disc) : CArray(sizeof(ImageTrackInfo), 3) {
    disc->GetUPC(fUPC);
    // Lowering the count byte is enough to cut the code to what the 14-byte record can hold.
    fUPC[0] = std::min<UInt8>(fUPC[0], kMaxCode);
    fName = disc->GetDiscName();
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (!track) LException::Throw(kNilObjectErr);
        ImageTrackInfo info;
        info.preEmphasis = track->GetPreEmphasis() ? 1 : 0;
        info.copyProhibited = track->IsCopyProhibited() ? 1 : 0;
        unsigned char isrc[256];
        track->GetISRC(isrc);
        CopyCode(info.isrc, isrc);
        Add(&info);
    }
}

CImageFileResources::CImageFileResources(const TFSSpec& file, short trackCount)
    : CArray(sizeof(ImageTrackInfo), 3) {
    StImageResourceFile fork(file);
    if (Handle upc = Get1Resource('KAid', 0)) {
        // The code is read at its full length whatever its count byte says.
        const bool whole = GetHandleSize(upc) >= kUPCRecordSize;
        if (whole) CopyCode(fUPC, reinterpret_cast<const unsigned char*>(*upc));
        // Released before the throw, so that a short record does not leave its handle loaded.
        ReleaseResource(upc);
        if (!whole) LException::Throw(paramErr);
    }
    if (Handle name = Get1Resource('KAat', 0)) {
        const long size = long(GetHandleSize(name));
        // The count byte is held to the bytes present: with 5 bytes and a count of 10 the length
        // is min(10, 4) = 4. An empty resource gives an empty name.
        const UInt8 length = size > 0 ? std::min<UInt8>(UInt8((*name)[0]), UInt8(std::min(size - 1, 255L))) : 0;
        unsigned char text[256];
        text[0] = length;
        if (length) std::memcpy(text + 1, *name + 1, length);
        fName = TCFString(text);
        ReleaseResource(name);
    } else {
        fName = TFSSpec(file).GetName();
    }
    const short present = Count1Resources('KAit');
    if (present == 0) {
        AddDefaults(trackCount);
        return;
    }
    // The error report takes fName, so the name has to be settled before the tracks are checked.
    if (present != trackCount) ReportIFErrAndThrow(603, 5, fName);
    for (short i = 1; i <= trackCount; ++i) {
        Handle record = Get1Resource('KAit', i);
        // A matching count does not prove that the ids run from 1 to trackCount, so each record is
        // looked up and its size checked before its bytes are used.
        if (!record || GetHandleSize(record) != kTrackRecordSize) ReportIFErrAndThrow(603, 5, fName);
        const auto* b = reinterpret_cast<const unsigned char*>(*record);
        ImageTrackInfo info;
        info.preEmphasis = b[0];
        info.copyProhibited = b[1];
        CopyCode(info.isrc, b + 2);
        Add(&info);
        ReleaseResource(record);
    }
}

void CImageFileResources::AddDefaults(short trackCount) {
    for (short i = 0; i < trackCount; ++i) {
        ImageTrackInfo info;
        info.copyProhibited = 1;
        Add(&info);
    }
}

ImageTrackInfo CImageFileResources::GetTrackInfo(long track) {
    ImageTrackInfo info;
    GetArrayItem(&info, track);
    return info;
}

void CImageFileResources::WriteToCurrResFile() {
    bool added = false;
    for (short i = 1; i <= GetNumItems(); ++i) {
        ImageTrackInfo info;
        GetArrayItem(&info, i);
        Handle record = ResourceOfSize('KAit', i, kTrackRecordSize, added);
        auto* b = reinterpret_cast<unsigned char*>(*record);
        b[0] = info.preEmphasis;
        b[1] = info.copyProhibited;
        CopyCode(b + 2, info.isrc);
        StoreResource(record, 'KAit', i, added);
    }
    Handle upc = ResourceOfSize('KAid', 0, kUPCRecordSize, added);
    CopyCode(reinterpret_cast<unsigned char*>(*upc), fUPC);
    StoreResource(upc, 'KAid', 0, added);

    Str255 name;
    fName.PString(name, 255);
    Handle title = ResourceOfSize('KAat', 0, long(name[0]) + 1, added);
    std::memcpy(*title, name, size_t(name[0]) + 1);
    StoreResource(title, 'KAat', 0, added);
}
