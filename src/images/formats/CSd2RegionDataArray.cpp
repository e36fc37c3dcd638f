/*
 * Converts between an in-memory array of regions and the big-endian 'ddRL' resource, an 18-byte
 * header followed by 56-byte records. Reading goes from the file constructor, which opens the fork
 * and finds the list, through ReadList, which checks the header and adds the records. Writing
 * sizes the resource first, fills it in place and stores it last, so the target file must already
 * be the current resource file.
 */
#include "src/images/formats/CSd2RegionDataArray.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/images/formats/ImageResourceFiles.h"
#include "src/images/formats/ImageResourceWriting.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kHeaderSize = 18;
// Stored relative to offset 6 of the header, so 12 means byte 18, directly after the header.
constexpr SInt32 kRecordOffset = 12;

void WriteRecord(UInt8* at, const SDII_RegionRec& region) {
    WriteBE32(at, UInt32(region.id));
    WriteBE32(at + 4, UInt32(region.start));
    WriteBE32(at + 8, UInt32(region.end));
    WriteBE32(at + 12, UInt32(region.start2));
    WriteBE32(at + 16, UInt32(region.reserved1));
    WriteBE32(at + 20, UInt32(region.reserved2));
    std::memcpy(at + 24, region.name, 32);
}

SDII_RegionRec ReadRecord(const UInt8* at) {
    SDII_RegionRec region;
    region.id = SInt32(ReadBE32(at));
    region.start = SInt32(ReadBE32(at + 4));
    region.end = SInt32(ReadBE32(at + 8));
    region.start2 = SInt32(ReadBE32(at + 12));
    region.reserved1 = SInt32(ReadBE32(at + 16));
    region.reserved2 = SInt32(ReadBE32(at + 20));
    std::memcpy(region.name, at + 24, 32);
    // A damaged length byte is cut to 31, since the name field holds only 31 characters after it.
    region.name[0] = std::min<UInt8>(region.name[0], 31);
    return region;
}

} // namespace

CSd2RegionDataArray::CSd2RegionDataArray() : CArray(sizeof(SDII_RegionRec), 4) {}

CSd2RegionDataArray::CSd2RegionDataArray(const TFSSpec& file) : CArray(sizeof(SDII_RegionRec), 4) {
    try {
        StImageResourceFile fork(file);
        Handle list = Get1Resource('ddRL', kSDIIResourceID);
        if (!list) return;
        ReadList(reinterpret_cast<const UInt8*>(*list), long(GetHandleSize(list)), *this);
        ReleaseResource(list);
    } catch (...) {
    }
}

void CSd2RegionDataArray::ReadList(const UInt8* bytes, long size, CSd2RegionDataArray& into) {
    if (size < kHeaderSize || ReadBE16(bytes) != 1) return;
    // The sum is made in 64 bits so that a huge stored offset cannot wrap; the usual 12 gives 18.
    const SInt64 first = SInt64(SInt32(ReadBE32(bytes + 2))) + 6;
    const SInt64 recordSize = SInt32(ReadBE32(bytes + 6));
    // Records longer than 56 bytes are accepted and stepped over by their own size; shorter ones
    // would make ReadRecord run past the end.
    if (recordSize < kSDIIRegionSize || first < 0 || first > size) return;
    // The count comes from the size, not from the header, and a partial last record is dropped:
    // 186 bytes from offset 18 hold 3 records.
    const SInt64 count = (size - first) / recordSize;
    for (SInt64 k = 0; k < count; ++k) {
        SDII_RegionRec region = ReadRecord(bytes + first + k * recordSize);
        // The whole-file record that WriteToCurrResFile can put first has id 0, so it is left out
        // here.
        if (region.id != 0) into.Add(&region);
    }
}

bool CSd2RegionDataArray::GetRegionFromID(SDII_RegionRec* region, long id) {
    for (long i = 1; i <= GetNumItems(); ++i) {
        SDII_RegionRec candidate;
        GetArrayItem(&candidate, i);
        if (candidate.id == id) {
            *region = candidate;
            return true;
        }
    }
    return false;
}

void CSd2RegionDataArray::WriteToCurrResFile(const unsigned char* wholeFileName) {
    Handle list = Get1Resource('ddRL', kSDIIResourceID);
    const long regions = GetNumItems();
    if (regions == 0) {
        if (list) {
            RemoveResource(list);
            FailResError();
            // Once removed from the map, the handle no longer belongs to the resource file and has
            // to be freed here.
            DisposeHandle(list);
        }
        return;
    }
    const long records = regions + (wholeFileName ? 1 : 0);
    // Two regions and a whole-file name take 18 + 3 * 56 = 186 bytes.
    const long size = kHeaderSize + records * kSDIIRegionSize;
    bool added = false;
    list = ResourceOfSize('ddRL', kSDIIResourceID, size, added);
    UInt8* b = reinterpret_cast<UInt8*>(*list);
    unsigned long now = 0;
    GetDateTime(&now);
    WriteBE16(b, 1);
    WriteBE32(b + 2, UInt32(kRecordOffset));
    WriteBE32(b + 6, UInt32(kSDIIRegionSize));
    WriteBE32(b + 10, UInt32(now));
    WriteBE32(b + 14, UInt32(regions + 1));
    UInt8* at = b + kHeaderSize;
    if (wholeFileName) {
        SDII_RegionRec file;
        file.end = 0x10101010;
        std::memcpy(file.name, wholeFileName, std::min<size_t>(wholeFileName[0], 31) + 1);
        // The copy above brings the original length byte along, so a 40-character name still
        // claims 40 until this line.
        file.name[0] = std::min<UInt8>(wholeFileName[0], 31);
        WriteRecord(at, file);
        at += kSDIIRegionSize;
    }
    for (long i = 1; i <= regions; ++i, at += kSDIIRegionSize) {
        SDII_RegionRec region;
        GetArrayItem(&region, i);
        // Only the local copy is renumbered; the array keeps its own ids.
        region.id = SInt32(i);
        WriteRecord(at, region);
    }
    StoreResource(list, 'ddRL', kSDIIResourceID, added);
}
