// The map follows the published layout: a driver descriptor map ('ER') in
// block 0, then one 512-byte partition entry ('PM') per block.
#include "src/builders/hfs/UPartitionMap.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/builders/hfs/UBootDriver.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/foundation/text/UStrings.h"

#include <algorithm>
#include <cstring>

namespace {

// Driver descriptor map fields.
constexpr int kDDSignature = 0, kDDBlockSize = 2, kDDBlockCount = 4, kDDDeviceType = 8, kDDDeviceID = 10,
              kDDDriverCount = 16, kDDDrivers = 18, kDDDriverSize = 8;

// Partition entry fields.
constexpr int kPMSignature = 0, kPMMapBlocks = 4, kPMStart = 8, kPMCount = 12, kPMName = 16, kPMType = 48,
              kPMDataStart = 80, kPMDataCount = 84, kPMStatus = 88, kPMBootSize = 96, kPMBootChecksum = 116,
              kPMProcessor = 120, kPMPadding = 136;
constexpr int kPMStringSize = 32, kPMProcessorSize = 16;

// Status words: 0x33 valid, allocated, readable and writable; 0x37 also in
// use; the driver entries add the boot and driver bits.
constexpr UInt32 kStatusMap = 0x33, kStatusBootMap = 0x37, kStatusDriver = 0x77F, kStatusDriverCD = 0x37F,
                 kStatusExtra = 0x17F, kStatusHFSBootable = 0x37F, kStatusPatches = 0;

const unsigned char kDefaultTag[] = "\022Kavor ^0 Partition";

// A driver that an entry describes: its code and the signature that goes in
// the entry's first padding word.
struct BootDriver {
    Handle code;
    OSType signature;
};

struct Entry {
    UInt32 mapBlocks;
    UInt32 start;
    UInt32 count;
    UInt32 dataCount;
    const char* name;
    const char* type;
    UInt32 status;
    const BootDriver* driver; // null for an entry without boot code
};

void PutCString(char* field, const char* text, int size) {
    std::strncpy(field, text, size_t(size - 1));
}

void WriteEntry(char* at, const Entry& e) {
    WriteBE16(at + kPMSignature, 0x504D); // 'PM'
    WriteBE32(at + kPMMapBlocks, e.mapBlocks);
    WriteBE32(at + kPMStart, e.start);
    WriteBE32(at + kPMCount, e.count);
    PutCString(at + kPMName, e.name, kPMStringSize);
    PutCString(at + kPMType, e.type, kPMStringSize);
    WriteBE32(at + kPMDataStart, 0);
    WriteBE32(at + kPMDataCount, e.dataCount);
    WriteBE32(at + kPMStatus, e.status);
    if (e.driver) {
        PutCString(at + kPMProcessor, "68000", kPMProcessorSize);
        WriteBE32(at + kPMPadding, e.driver->signature);
        if (Handle code = e.driver->code) {
            Size size = GetHandleSize(code);
            WriteBE32(at + kPMBootSize, UInt32(size));
            WriteBE32(at + kPMBootChecksum, UInt32(UBootDriver::CalculateCRC(*code, long(size))));
        }
    }
}

void WriteDriverMap(char* area, UInt16 blockSize, UInt32 blockCount) {
    WriteBE16(area + kDDSignature, 0x4552); // 'ER'
    WriteBE16(area + kDDBlockSize, blockSize);
    WriteBE32(area + kDDBlockCount, blockCount);
    WriteBE16(area + kDDDeviceType, 1);
    WriteBE16(area + kDDDeviceID, 1);
}

void AddDriver(char* area, UInt32 start, UInt32 sectors, UInt16 type) {
    UInt16 count = ReadBE16(area + kDDDriverCount);
    char* at = area + kDDDrivers + count * kDDDriverSize;
    WriteBE32(at, start);
    WriteBE16(at + 4, UInt16(sectors));
    WriteBE16(at + 6, type);
    WriteBE16(area + kDDDriverCount, UInt16(count + 1));
}

} // namespace

void UPartitionMap::MakeTag(const unsigned char* tag, char out[kTagSize]) {
    Str255 text;
    PStrCopy(tag && tag[0] ? tag : kDefaultTag, text);
    Str255 version;
    GetVersion(version, nullptr);
    PPlugParams(text, version, nullptr, nullptr, nullptr);
    size_t length = std::min<size_t>(text[0], kTagSize - 1);
    std::memcpy(out, text + 1, length);
    out[length] = 0;
}

void UPartitionMap::CreatePartitionMap(char* area, const unsigned char* name, long start, long hfsOffset,
                                       long hfsBlocks, const tBootCode* bootCode) {
    char tag[kTagSize];
    MakeTag(name, tag);
    std::memset(area, 0, kMapAreaSize);
    if (bootCode && bootCode->bootable)
        CreateBootablePartitionMap(area, tag, start, hfsOffset, hfsBlocks, *bootCode);
    else
        CreateStandardPartitionMap(area, tag, start, hfsOffset, hfsBlocks);
}

void UPartitionMap::CreateStandardPartitionMap(char* area, const char* tag, long start, long hfsOffset,
                                               long hfsBlocks) {
    if (start == 0) start = kMapAreaBlocks;
    UInt32 hfsStart = UInt32(start + hfsOffset);
    WriteDriverMap(area, 512, UInt32(hfsStart + hfsBlocks));
    WriteEntry(area + 0x200, {2, 1, 2, 2, "VREK", "Apple_partition_map", kStatusMap, nullptr});
    WriteEntry(area + 0x400,
               {2, hfsStart, UInt32(hfsBlocks), UInt32(hfsBlocks), tag, "Apple_HFS", kStatusMap, nullptr});
}

// The boot code follows the map area in 2048-byte sectors: patches, Driver43,
// Driver43_CD, then the second driver and the ATAPI driver; the HFS partition
// comes after them. Entries of the 512-byte map count 512-byte blocks, those
// of the 2048-byte map (and the Driver43_CD entry, which both share) count
// sectors with a data count in 512-byte blocks.
void UPartitionMap::CreateBootablePartitionMap(char* area, const char* tag, long start, long hfsOffset,
                                               long hfsBlocks, const tBootCode& b) {
    const UInt32 dp = start ? UInt32(start / 4) : UInt32(kMapAreaSize / 2048);
    const UInt32 d43 = dp + b.patchSectors;
    const UInt32 dcd = d43 + b.driver43Sectors;
    const UInt32 da = dcd + b.driver43CDSectors;
    const UInt32 db = da + b.secondDriverSectors;
    const UInt32 end = db + b.atapiDriverSectors;
    const UInt32 hfsStart = UInt32(hfsOffset) + 4 * end;
    const UInt32 hfsCount = UInt32(hfsBlocks);
    const bool atapi = b.atapiDriver != nullptr;
    const char* typeX = atapi ? "Apple_Driver_ATAPI" : "Apple_Extra";

    WriteDriverMap(area, 2048, (hfsStart + hfsCount + 3) / 4);
    AddDriver(area, d43, b.driver43Sectors, 1);
    AddDriver(area, dcd, b.driver43CDSectors, 0xFFFF);
    if (atapi) {
        AddDriver(area, da, b.secondDriverSectors, 0x0701);
        AddDriver(area, db, b.atapiDriverSectors, 0xF8FF);
    }

    const BootDriver driver43 = {b.driver43, 'ptDR'}, driver43CD = {b.driver43CD, 'CDvr'},
                     second = {b.secondDriver, 'ptDR'}, atapiDriver = {b.atapiDriver, 'ATPI'};
    // The 512-byte map, at blocks 1 to 8 of 512 bytes.
    const Entry small[] = {
        {8, 1, 8, 8, "VREK", "Apple_partition_map", kStatusBootMap, nullptr},
        {8, 4 * d43, 4 * b.driver43Sectors, 4 * b.driver43Sectors, "Macintosh", "Apple_Driver43",
         kStatusDriver, &driver43},
        {8, 4 * dcd, 0, 0, "", "Apple_Extra", kStatusExtra, nullptr},
        {8, dcd, b.driver43CDSectors, 4 * b.driver43CDSectors, "Macintosh", "Apple_Driver43_CD",
         kStatusDriverCD, &driver43CD},
        {8, 4 * dp, 4 * b.patchSectors, 4 * b.patchSectors, "Patch Partition", "Apple_Patches",
         kStatusPatches, nullptr},
        {8, 4 * da, 4 * b.secondDriverSectors, 4 * b.secondDriverSectors, "Macintosh", typeX, kStatusDriver,
         &second},
        {8, 4 * db, 4 * b.atapiDriverSectors, 4 * b.atapiDriverSectors, "Macintosh", typeX, kStatusDriverCD,
         &atapiDriver},
        {8, hfsStart, hfsCount, hfsCount, tag, "Apple_HFS", kStatusHFSBootable, nullptr},
    };
    for (int i = 0; i < 8; ++i)
        WriteEntry(area + 0x200 * (i + 1), small[i]);

    // The 2048-byte map: its entries 1 and 2 are the 512-byte map's entries 4
    // and 8 (bytes 0x800 and 0x1000), the others sit at blocks 3 to 8.
    const Entry large[] = {
        {8, 1, 8, 32, "VREK", "Apple_partition_map", kStatusBootMap, nullptr},
        {8, d43, b.driver43Sectors, 4 * b.driver43Sectors, "Macintosh", "Apple_Driver43", kStatusDriver,
         &driver43},
        {8, dp, b.patchSectors, 4 * b.patchSectors, "Patch Partition", "Apple_Patches", kStatusPatches,
         nullptr},
        {8, da, b.secondDriverSectors, 4 * b.secondDriverSectors, "Macintosh", typeX, kStatusDriver, &second},
        {8, db, b.atapiDriverSectors, 4 * b.atapiDriverSectors, "Macintosh", typeX, kStatusDriverCD,
         &atapiDriver},
        {8, dcd, 0, 0, "", "Apple_Extra", kStatusExtra, nullptr},
    };
    for (int i = 0; i < 6; ++i)
        WriteEntry(area + 0x800 * (i + 3), large[i]);
}
