// The options of a Mac volume on a disc, as the volume dialog edits them and
// as a document keeps them: a 604-byte big-endian record.
#pragma once

#include "files/Files.h"

struct tVolumeOptions {
    static constexpr long kRecordSize = 604;
    // The optimisation lock: 240 forces optimisation in the volume dialog.
    static constexpr UInt8 kForceOptimize = 240, kFreeOptimize = 1, kNoLock = 255;

    SInt16 volume = 0; // in a record: the id of the volume's alias
    UInt8 reserved1 = 0;
    UInt8 dontCopyFreeSpace = 1;
    UInt8 optimize = 1;
    UInt8 optimizeLock = kNoLock;
    UInt8 bootable = 0;
    UInt8 canBeBootable = 1;
    HFSUniStr255 autoStartFile{};
    UInt8 allowMultisessionBoot = 0;
    UInt16 reserved2 = 0;
    UInt8 reserved3 = 0;
    UInt8 reserved4[80] = {};

    void Write(UInt8* record) const;
    // Bytes missing from a short record read as zero.
    void Read(const UInt8* record, long size);
};
