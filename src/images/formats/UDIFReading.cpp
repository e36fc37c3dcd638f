/*
 * Checks the chunk tables of images being read, finds the run behind a byte offset, and rebuilds
 * the older 'bcem' list as a chunk table. A table taken from a file should pass VerifyBlkx first,
 * since GetChunkInfoForOffset tests neither the signature nor the handle's size before it walks
 * the runs. On the older path LoadNDIFResources hands over a detached handle, and BcemToBlkx
 * builds a new handle from it and leaves the old one to the caller.
 */
#include "src/images/formats/UDIFReading.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"

#include <algorithm>

using namespace UDIFLayout;
using namespace UDIFReadLimits;

namespace {

constexpr long kBcemSectorCount = 68;
constexpr long kBcemEntryCount = 124;
constexpr long kBcemEntries = 128;
constexpr long kBcemEntrySize = 12;

// The pointer holds only while the handle's block stays put; fetch it again after a call that may
// allocate memory.
const UInt8* Bytes(Handle h) {
    return reinterpret_cast<const UInt8*>(*h);
}

bool IsKnownType(UInt32 type) {
    switch (type) {
    case kUDIFRunZero:
    case kUDIFRunRaw:
    case kUDIFRunIgnore:
    case kUDIFRunComment:
    case kUDIFRunZeroFill:
    case kUDIFRunADCOld:
    case kUDIFRunADC:
    case kUDIFRunZlib:
    case kUDIFRunTerminator:
        return true;
    default:
        return false;
    }
}

// The results 0x80000001 to 0x80000003, 0xE0000000 and 0xF0000000 are missing from IsKnownType, so
// VerifyBlkx refuses a table that holds them. A kind without a case keeps its number: 0x05 becomes
// type 5, which is refused too.
UInt32 RunTypeOfKind(UInt8 kind) {
    switch (kind) {
    case 0x00: return kUDIFRunZero;
    case 0x02: return kUDIFRunRaw;
    case 0x80: return 0x80000001;
    case 0x81: return 0x80000002;
    case 0x82: return 0x80000003;
    case 0x83: return kUDIFRunADC;
    case 0xE0: return 0xE0000000;
    case 0xF0: return 0xF0000000;
    case 0xFF: return kUDIFRunTerminator;
    default: return kind;
    }
}

void PutRun(UInt8* at, UInt32 type, UInt64 first, UInt64 count, UInt64 offset, UInt64 length) {
    WriteBE32(at, type);
    WriteBE32(at + 4, 0);
    WriteBE64(at + 8, first);
    WriteBE64(at + 16, count);
    WriteBE64(at + 24, offset);
    WriteBE64(at + 32, length);
}

} // namespace

OSErr VerifyBlkx(Handle table) {
    if (!table || GetHandleSize(table) < kBlkxHeaderSize || ReadBE32(Bytes(table)) != 'mish') return paramErr;
    const UInt64 runs = BlkxRunCount(table);
    // The sum is done in 64 bits, so a huge run count cannot wrap to a small size. Three runs need
    // 204 + 3 * 40 = 324 bytes.
    if (UInt64(GetHandleSize(table)) < UInt64(kBlkxHeaderSize) + runs * kRunSize) return paramErr;
    if (ReadBE64(Bytes(table) + kSectorCount) >= kMaxSectors) return paramErr;
    UInt64 largestCount = 0;
    UInt64 largestStored = 0;
    for (UInt32 i = 0; i < runs; ++i) {
        const UDIFRun run = BlkxRun(table, i);
        if (!IsKnownType(run.type)) return paramErr;
        // The first test keeps the subtraction from going below zero, and subtracting avoids a sum
        // that could wrap.
        if (run.firstSector >= kMaxSectors || run.sectorCount >= kMaxSectors - run.firstSector) return paramErr;
        // The terminator has the high bit of the compressed types as well but stands for no data.
        if ((run.type & 0x80000000) && run.type != kUDIFRunTerminator) {
            largestCount = std::max(largestCount, run.sectorCount);
            largestStored = std::max(largestStored, run.compLength);
        }
    }
    if (largestCount > kMaxChunk || largestStored > kMaxChunk) return paramErr;
    return noErr;
}

OSErr GetChunkInfoForOffset(Handle table, UInt64 offset, UDIFRun& run) {
    if (!table || offset / 512 >= ReadBE64(Bytes(table) + kSectorCount)) return paramErr;
    const UInt64 sector = offset / 512;
    const UInt32 runs = BlkxRunCount(table);
    for (UInt32 i = 0; i < runs; ++i) {
        const UDIFRun candidate = BlkxRun(table, i);
        if (candidate.type == kUDIFRunComment || candidate.sectorCount == 0) continue;
        // A run at sector 8 with 4 sectors covers 8 to 11: offset 5120 is sector 10, and 10 - 8 =
        // 2 is below 4.
        if (sector >= candidate.firstSector && sector - candidate.firstSector < candidate.sectorCount) {
            run = candidate;
            return noErr;
        }
    }
    return paramErr;
}

OSErr LoadNDIFResources(const TFSSpec& spec, Handle* bcem) {
    *bcem = nullptr;
    const FSSpec file = spec.GetFSSpec();
    const short saved = CurResFile();
    const ResFileRefNum refNum = FSpOpenResFile(&file, fsRdPerm);
    if (refNum == -1) return noErr;
    UseResFile(refNum);
    Handle found = Get1Resource('bcem', 128);
    // Closing the file disposes of the resources still attached to it, so the handle must be
    // detached first.
    if (found) DetachResource(found);
    CloseResFile(refNum);
    UseResFile(saved);
    *bcem = found;
    return noErr;
}

Handle BcemToBlkx(Handle bcem) {
    if (!bcem || GetHandleSize(bcem) < kBcemEntries) return nullptr;
    const UInt8* list = Bytes(bcem);
    const UInt64 entries = ReadBE32(list + kBcemEntryCount);
    if (UInt64(GetHandleSize(bcem)) < UInt64(kBcemEntries) + entries * kBcemEntrySize) return nullptr;
    const UInt64 total = ReadBE32(list + kBcemSectorCount);
    Handle table = NewHandleClear(kBlkxHeaderSize + long(entries) * kRunSize);
    if (!table) return nullptr;
    // NewHandleClear may have moved the 'bcem' block, which makes the earlier pointer stale.
    list = Bytes(bcem);
    UInt8* b = reinterpret_cast<UInt8*>(*table);
    WriteBE32(b, 'mish');
    WriteBE32(b + 4, 1);
    WriteBE64(b + kSectorCount, total);
    WriteBE32(b + kBuffersNeeded, 1024);
    WriteBE32(b + kIdentifier, UInt32(-2));
    WriteBE32(b + kRunCount, UInt32(entries));
    for (UInt64 i = 0; i < entries; ++i) {
        const UInt8* entry = list + kBcemEntries + i * kBcemEntrySize;
        const UInt32 head = ReadBE32(entry);
        const UInt64 first = head >> 8;
        // An entry stores no count: it ends where the next begins, and the last ends at the total.
        // Starts 0, 8 and 20 with a total of 50 give 8, 12 and 30 sectors.
        const UInt64 next = i + 1 < entries ? ReadBE32(entry + kBcemEntrySize) >> 8 : total;
        // A list whose sectors go backwards gives an empty run, never a huge one.
        const UInt64 count = next > first ? next - first : 0;
        // The head word packs the start into its upper 24 bits and the kind into the low byte:
        // 0x00000883 is sector 8, kind 0x83, an ADC run.
        PutRun(b + kBlkxHeaderSize + i * kRunSize, RunTypeOfKind(UInt8(head)), first, count, ReadBE32(entry + 4),
               ReadBE32(entry + 8));
    }
    return table;
}
