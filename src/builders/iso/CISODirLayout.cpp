// Where a directory's files go in the file layout.
#include "src/builders/iso/CISODir.h"

#include "src/builders/iso/CISOLayout.h"
#include "src/builders/names/ISOFinalNames.h"

namespace {
constexpr long kSectorBytes = 2048;
constexpr long kRawSectorBytes = 2352;
// A resource fork under UDF lies behind a 50-byte extended-attribute header
// and takes one sector more.
constexpr long kUDFResourceHeader = 50;
} // namespace

long CISODir::BytesToAllocationSectors(Int64 bytes, long allocation) {
    if (allocation < 1) allocation = 1;
    Int64 sectors = (bytes + Int64(kSectorBytes - 1)) / Int64(kSectorBytes);
    Int64 blocks = (sectors + Int64(allocation - 1)) / Int64(allocation);
    return long((blocks * Int64(allocation)).Value());
}

void CISODir::CreateLayout(CISOLayout* layout) {
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (node.subdirectory) continue;
        long position = node.position;
        layout->AddNode(fID, i, position);
        // The layout may grow; the table does not move.
        tISONode& same = *Entry(i);
        same.dataCacheRef = 0;
        same.resourceCacheRef = 0;
    }
}

void CISODir::CreateLayoutAll(CISOLayout* layout) {
    CreateLayout(layout);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->CreateLayoutAll(layout);
}

void CISODir::SetStartBlock(long index, long* next, short flags, long allocation) {
    if (!IsEntry(index) || !next) return;
    tISONode& node = *Entry(index);
    // Their start blocks are fixed.
    if ((node.flagsB & kISONodeEarlierSession) || (node.flagsB & kISONodeTrackReference)) return;
    if (node.flagsC & kISONodeCommonData) {
        // The data lies in the Mac volume; the real starts come from it.
        if (node.resourceStart == 0) node.resourceStart = UInt32(*next);
        if (node.dataStart == 0) node.dataStart = UInt32(*next);
        return;
    }
    if (node.resourceLength > 0 && (flags & (kISOFlagApple | kISOFlagUDF))) {
        node.resourceStart = UInt32(*next);
        if (flags & kISOFlagUDF)
            *next += (long(node.resourceLength) + kUDFResourceHeader + kSectorBytes - 1) / kSectorBytes + 1;
        else
            *next += BytesToAllocationSectors(Int64(node.resourceLength), allocation);
    }
    node.dataStart = UInt32(*next);
    if (node.flagsC & kISONodeRealTime)
        *next += long((node.dataLength / Int64(kRawSectorBytes)).Value());
    else
        *next += BytesToAllocationSectors(node.dataLength, allocation);
}
