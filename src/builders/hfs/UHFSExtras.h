// The list of mounted volumes.
#pragma once

#include "src/foundation/collections/CArray.h"

class UHFSExtras {
public:
    // Empties the array, then appends one tVolume per mounted volume, in the
    // platform's order; with skipLocked, without the locked ones.
    static void GetVolumes(CArray& volumes, unsigned char skipLocked);
};
