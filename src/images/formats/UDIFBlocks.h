// The tables of a UDIF image, kept in growable blocks in their file layout
// (big-endian), so that the block is the resource as stored.
//
// A chunk table ('mish') is a 204-byte header and 40-byte runs: signature,
// version, first sector, sector count, data offset, buffers needed,
// partition identifier, six reserved words (markers while writing), the
// checksum record and the run count. A run: type, comment, first sector
// (relative to the table), sector count, stored offset (relative to the
// table's data offset) and stored length.
//
// A partition list holds block 0 of the image, an 8-byte header (0x0201, the
// map's block size, the map partition's size, the entry count) and 512-byte
// partition map entries.
#pragma once

#include "base/MacTypes.h"

enum : UInt32 {
    kUDIFRunZero = 0x00000000,
    kUDIFRunRaw = 0x00000001,
    kUDIFRunIgnore = 0x00000002,
    kUDIFRunComment = 0x7FFFFFFE,
    kUDIFRunZeroFill = 0x7FFFFFFF,
    kUDIFRunADCOld = 0x80000000,
    kUDIFRunADC = 0x80000004,
    kUDIFRunZlib = 0x80000005,
    kUDIFRunTerminator = 0xFFFFFFFF,
};

struct UDIFRun {
    UInt32 type = 0;
    UInt32 comment = 0;
    UInt64 firstSector = 0;
    UInt64 sectorCount = 0;
    UInt64 compOffset = 0;
    UInt64 compLength = 0;
};

namespace UDIFLayout {
inline constexpr long kBlkxHeaderSize = 204;
inline constexpr long kRunSize = 40;
inline constexpr long kRunGrowth = 100;
// Header offsets.
inline constexpr long kFirstSector = 8;
inline constexpr long kSectorCount = 16;
inline constexpr long kDataOffset = 24;
inline constexpr long kBuffersNeeded = 32;
inline constexpr long kIdentifier = 36;
inline constexpr long kMarkers = 40;
inline constexpr long kChecksum = 64;
inline constexpr long kRunCount = 200;

inline constexpr long kListHeader = 512;
inline constexpr long kListEntries = 520;
inline constexpr long kEntrySize = 512;
// Partition map entry offsets.
inline constexpr long kPMMapBlockCount = 4;
inline constexpr long kPMStart = 8;
inline constexpr long kPMBlockCount = 12;
inline constexpr long kPMName = 16;
inline constexpr long kPMType = 48;
inline constexpr long kPMDataStart = 80;
inline constexpr long kPMDataCount = 84;
inline constexpr long kPMStatus = 88;
inline constexpr long kPMBootStart = 92;
inline constexpr long kPMBootEntry = 108;
inline constexpr long kPMSourceMarker = 468;
inline constexpr long kPMSourceIndex = 470;
} // namespace UDIFLayout

// A cleared table with room for 100 runs; throws 'nilP' when there is no memory.
Handle NewBlkx(UInt64 firstSector, UInt64 dataOffset, SInt32 identifier);
// Appends a run, merging it into the last one when both are zero, raw or
// ignored runs of one kind. -50 for a null table.
OSErr AddRun(Handle table, const UDIFRun& run);
// The terminator run; trims the table to its exact size.
OSErr TerminateRun(Handle table);
// End of the table's stored data, relative to its data offset.
UInt64 GetBlkxCompSize(Handle table);

UInt32 BlkxRunCount(Handle table);
UDIFRun BlkxRun(Handle table, UInt32 index);
UInt32 BlkxMarker(Handle table, int index);
void SetBlkxMarker(Handle table, int index, UInt32 value);

// The table's resource name: "device", "DDM", or "<name> (<type> : <id>)"
// for a partition list entry; empty otherwise. name gets a length-prefixed
// string (256 bytes).
void GetBlkxName(SInt32 identifier, Handle partitionList, unsigned char* name);
// Converts a driver descriptor map in 1, 2 or 4 KB blocks to 512-byte blocks.
void FixupDDM(UInt8* block0);
// The map block factor (1, 2, 4, 8) of a driver descriptor map followed by a
// partition map whose first entry lies wholly in the first length bytes; -1
// when there is none.
int PartitionMapFactor(const UInt8* data, long length);
// Among the map entries found in the first length bytes, the index of the
// one with the smallest physical start greater than after; -1 for none.
long GetNextPMEntry(const UInt8* map, long length, UInt32 after);
bool IsNullBuffer(const void* bytes, long length);
