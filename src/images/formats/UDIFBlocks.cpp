/*
 * Builds and reads the block table of a UDIF image, kept in its big-endian disk form inside a
 * handle, and interprets the partition data it describes. A table is made by NewBlkx, grown by
 * AddRun, which assigns sector and data offsets itself, and closed by TerminateRun. The remaining
 * functions name partitions, rescale a driver descriptor block, walk a partition map in order of
 * start sector and detect blank data.
 */
#include "src/images/formats/UDIFBlocks.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace UDIFLayout;

namespace {

// The pointer holds only until the handle is resized, so callers fetch it again after that.
UInt8* Bytes(Handle h) {
    return reinterpret_cast<UInt8*>(*h);
}

UInt8* RunAt(Handle table, UInt32 index) {
    return Bytes(table) + kBlkxHeaderSize + long(index) * kRunSize;
}

void PutRun(Handle table, UInt32 index, const UDIFRun& run) {
    UInt8* at = RunAt(table, index);
    WriteBE32(at, run.type);
    WriteBE32(at + 4, run.comment);
    WriteBE64(at + 8, run.firstSector);
    WriteBE64(at + 16, run.sectorCount);
    WriteBE64(at + 24, run.compOffset);
    WriteBE64(at + 32, run.compLength);
}

// Counts the records there is room for, which can exceed the run count stored in the header.
UInt32 Capacity(Handle table) {
    return UInt32((GetHandleSize(table) - kBlkxHeaderSize) / kRunSize);
}

void Resize(Handle table, UInt32 runs) {
    SetHandleSize(table, kBlkxHeaderSize + long(runs) * kRunSize);
    if (MemError()) LException::Throw(kNilObjectErr);
}

// These types carry no compressed stream, so neighbours can simply be added together; each
// compressed chunk has to stay a record of its own to be decoded.
bool Mergeable(UInt32 type) {
    return type == kUDIFRunZero || type == kUDIFRunRaw || type == kUDIFRunIgnore;
}

} // namespace

Handle NewBlkx(UInt64 firstSector, UInt64 dataOffset, SInt32 identifier) {
    Handle table = NewHandleClear(kBlkxHeaderSize + kRunGrowth * kRunSize);
    if (!table) LException::Throw(kNilObjectErr);
    UInt8* b = Bytes(table);
    WriteBE32(b, 'mish');
    WriteBE32(b + 4, 1);
    WriteBE64(b + kFirstSector, firstSector);
    WriteBE64(b + kDataOffset, dataOffset);
    WriteBE32(b + kIdentifier, UInt32(identifier));
    return table;
}

UInt32 BlkxRunCount(Handle table) {
    return ReadBE32(Bytes(table) + kRunCount);
}

UDIFRun BlkxRun(Handle table, UInt32 index) {
    const UInt8* at = RunAt(table, index);
    UDIFRun run;
    run.type = ReadBE32(at);
    run.comment = ReadBE32(at + 4);
    run.firstSector = ReadBE64(at + 8);
    run.sectorCount = ReadBE64(at + 16);
    run.compOffset = ReadBE64(at + 24);
    run.compLength = ReadBE64(at + 32);
    return run;
}

UInt32 BlkxMarker(Handle table, int index) {
    return ReadBE32(Bytes(table) + kMarkers + 4 * index);
}

void SetBlkxMarker(Handle table, int index, UInt32 value) {
    WriteBE32(Bytes(table) + kMarkers + 4 * index, value);
}

UInt64 GetBlkxCompSize(Handle table) {
    // Searches backwards because runs without stored data have length 0 and say nothing about
    // where the data ends.
    for (UInt32 i = BlkxRunCount(table); i > 0; --i) {
        UDIFRun run = BlkxRun(table, i - 1);
        if (run.compLength != 0) return run.compOffset + run.compLength;
    }
    return 0;
}

OSErr AddRun(Handle table, const UDIFRun& run) {
    if (!table) return paramErr;
    try {
        const UInt32 count = BlkxRunCount(table);
        // Taken before the table changes: it is the data offset for a new run and the base for the
        // buffer test below.
        const UInt64 stored = GetBlkxCompSize(table);
        UDIFRun last;
        if (count > 0) last = BlkxRun(table, count - 1);
        // Adjacent runs of one kind become a single record: raw runs of 8 sectors with 4096 bytes
        // each turn into 16 sectors with 8192 bytes.
        if (count > 0 && last.type == run.type && last.comment == run.comment && Mergeable(run.type)) {
            last.sectorCount += run.sectorCount;
            last.compLength += run.compLength;
            PutRun(table, count - 1, last);
        } else {
            // The terminator is the last record, so the handle is cut to the exact size instead of
            // growing by a step.
            if (run.type == kUDIFRunTerminator)
                Resize(table, count + 1);
            else if (count == Capacity(table))
                Resize(table, Capacity(table) + kRunGrowth);
            UDIFRun added = run;
            // The header's running total is the sector after the last run; whatever start or data
            // offset the caller put in run is ignored.
            added.firstSector = ReadBE64(Bytes(table) + kSectorCount);
            added.compOffset = run.compLength ? stored : 0;
            PutRun(table, count, added);
            WriteBE32(Bytes(table) + kRunCount, count + 1);
        }
        // Fetched again, as a resize may have moved the table.
        UInt8* b = Bytes(table);
        UInt64 sectors = ReadBE64(b + kSectorCount) + run.sectorCount;
        WriteBE64(b + kSectorCount, sectors);
        if (stored + run.compLength != 0) {
            // The need grows with the table up to a ceiling: 8 sectors ask for 520, 600 sectors
            // for 1024. The stored value is only ever raised, and a table without stored data
            // leaves it alone.
            UInt32 wanted = std::min<UInt32>(UInt32(sectors) + 512, 1024);
            WriteBE32(b + kBuffersNeeded, std::max(ReadBE32(b + kBuffersNeeded), wanted));
        }
        return noErr;
    } catch (const LException& e) {
        // An exception without a code becomes paramErr, so that the failure cannot look like
        // noErr.
        return OSErr(e.GetErrorCode() ? e.GetErrorCode() : paramErr);
    }
}

OSErr TerminateRun(Handle table) {
    UDIFRun terminator;
    terminator.type = kUDIFRunTerminator;
    return AddRun(table, terminator);
}

void GetBlkxName(SInt32 identifier, Handle partitionList, unsigned char* name) {
    name[0] = 0;
    if (identifier == -2) {
        name[0] = 6;
        std::memcpy(name + 1, "device", 6);
        return;
    }
    if (identifier == -1) {
        name[0] = 3;
        std::memcpy(name + 1, "DDM", 3);
        return;
    }
    if (!partitionList || identifier < 0) return;
    const UInt8* list = Bytes(partitionList);
    // Identifiers index the list from 0, so one equal to the entry count is already outside and
    // leaves the name empty.
    if (identifier >= ReadBE16(list + kListHeader + 6)) return;
    const UInt8* entry = list + kListEntries + long(identifier) * kEntrySize;
    char entryName[33] = {}, entryType[33] = {};
    // The 32-byte fields need not end in a zero; the 33rd byte of each buffer supplies one.
    std::memcpy(entryName, entry + kPMName, 32);
    std::memcpy(entryType, entry + kPMType, 32);
    // Trims trailing blanks, control characters and zeros, giving a form such as "disk (Apple_HFS
    // : 2)".
    for (int i = 31; i >= 0 && UInt8(entryName[i]) <= 0x20; --i)
        entryName[i] = 0;
    char text[256];
    int length = std::snprintf(text, sizeof text, "%.32s (%.32s : %d)", entryName, entryType, int(identifier));
    name[0] = UInt8(std::min(length, 255));
    std::memcpy(name + 1, text, name[0]);
}

void FixupDDM(UInt8* block0) {
    if (ReadBE16(block0) != 'ER') return;
    UInt16 blockSize = ReadBE16(block0 + 2);
    // A block already at 512 is left alone, so a second call changes nothing.
    if (blockSize != 1024 && blockSize != 2048 && blockSize != 4096) return;
    // For 2048-byte blocks the factor is 4, and a block count of 1000 becomes 4000.
    const UInt32 f = blockSize / 512;
    WriteBE16(block0 + 2, 512);
    WriteBE32(block0 + 4, ReadBE32(block0 + 4) * f);
    // 61 entries of 8 bytes from offset 18 end at 506, within the 512-byte block.
    const int drivers = std::min<int>(ReadBE16(block0 + 16), 61);
    for (int i = 0; i < drivers; ++i) {
        UInt8* d = block0 + 18 + 8 * i;
        WriteBE32(d, ReadBE32(d) * f);
        WriteBE16(d + 4, UInt16(ReadBE16(d + 4) * f));
    }
}

int PartitionMapFactor(const UInt8* data, long length) {
    if (length < 2 || ReadBE16(data) != 'ER') return -1;
    // The first map entry sits one device block in, so the offset where 'PM' turns up, 512 to
    // 4096, reveals the block size in sectors.
    for (int f : {1, 2, 4, 8}) {
        long at = 512L * f;
        if (at + 512 <= length && ReadBE16(data + at) == 'PM') return f;
    }
    return -1;
}

long GetNextPMEntry(const UInt8* map, long length, UInt32 after) {
    const int f = PartitionMapFactor(map, length);
    if (f < 0) return -1;
    const long entrySpan = 512L * f;
    // One span is taken off for block 0: 8192 bytes with factor 1 leave room for 15 entries.
    const long available = length / entrySpan - 1;  // entries that lie wholly in the data
    const long count = std::min<long>(ReadBE32(map + entrySpan + kPMMapBlockCount), available);
    long best = -1;
    UInt32 bestStart = 0;
    for (long i = 0; i < count; ++i) {
        const UInt8* entry = map + (i + 1) * entrySpan;
        if (ReadBE16(entry) != 'PM') break;
        UInt32 start = ReadBE32(entry + kPMStart);
        // Entries need not be in disk order, so the whole map is searched for the lowest start
        // above after; on equal starts the earlier entry wins.
        if (start > after && (best < 0 || start < bestStart)) {
            best = i;
            bestStart = start;
        }
    }
    return best;
}

bool IsNullBuffer(const void* bytes, long length) {
    auto* p = static_cast<const UInt8*>(bytes);
    // The first word of each sector rules most sectors out at once.
    for (long at = 0; at + 4 <= length; at += 512) {
        if (ReadBE32(p + at)) return false;
    }
    // The quick pass can only prove data present, so a blank result still needs every byte
    // checked; a length of 0 counts as blank.
    for (long i = 0; i < length; ++i) {
        if (p[i]) return false;
    }
    return true;
}
