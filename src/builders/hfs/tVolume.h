// A mounted volume as the volume lists show it.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

struct tVolume {
    Str31 name;
    Int64 freeBytes;
    Int64 totalBytes;
    SInt16 vRefNum;
    UInt16 attributes; // the volume attributes word (bit 7 and bit 15: locked)
};
