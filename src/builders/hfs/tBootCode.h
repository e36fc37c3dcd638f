// The boot code of a bootable Mac disc: the drivers and the patch partition
// that follow the partition map, and the System Folder they start.
#pragma once

#include "base/MacTypes.h"

struct tBootCode {
    UInt8 bootable = 0;         // non-zero when the record holds boot code
    UInt32 systemFolderID = 0;  // catalog ID of the blessed System Folder
    UInt32 driver43Sectors = 0; // 2048-byte sectors of each part
    UInt32 secondDriverSectors = 0;
    UInt32 driver43CDSectors = 0;
    UInt32 atapiDriverSectors = 0;
    UInt32 patchSectors = 0;
    UInt32 totalSectors = 0;   // the sum of the five
    Handle driver43 = nullptr; // owned, like the four below
    Handle secondDriver = nullptr;
    Handle driver43CD = nullptr;
    Handle atapiDriver = nullptr; // when present the map describes ATAPI drivers
    Handle patches = nullptr;
};
