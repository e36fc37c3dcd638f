// The Apple partition map ahead of an HFS or HFS Plus volume: a standard map
// with one HFS partition, or a bootable map that also describes the boot
// drivers and patches, once for readers of 512-byte blocks and once for
// readers of 2048-byte blocks.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/hfs/tBootCode.h"

class UPartitionMap {
public:
    // The map area: 36 blocks of 512 bytes (9 sectors of 2048).
    static constexpr long kMapAreaSize = 0x4800;
    static constexpr long kMapAreaBlocks = kMapAreaSize / 512;
    // Room for a partition name as a C string.
    static constexpr int kTagSize = 32;

    // Clears the map area and writes the map: bootable when bootCode is given
    // and bootable, else standard. name is the partition name before the
    // version is put in (see MakeTag). start is where the HFS part begins, in
    // 512-byte blocks (0: right after the map area); hfsOffset the zero blocks
    // between there and the volume; hfsBlocks the volume's 512-byte blocks.
    static void CreatePartitionMap(char* area, const unsigned char* name, long start, long hfsOffset,
                                   long hfsBlocks, const tBootCode* bootCode);

    // The partition name as a C string of at most 31 characters: tag (or
    // "Kavor ^0 Partition" when null or empty) with "^0" replaced by the
    // program's version.
    static void MakeTag(const unsigned char* tag, char out[kTagSize]);

private:
    static void CreateStandardPartitionMap(char* area, const char* tag, long start, long hfsOffset,
                                           long hfsBlocks);
    static void CreateBootablePartitionMap(char* area, const char* tag, long start, long hfsOffset,
                                           long hfsBlocks, const tBootCode& bootCode);
};
