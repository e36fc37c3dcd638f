// The records of a sound file's region and marker lists, as an audio disc
// image's resource fork describes its tracks. Every position is in sample
// frames (588 to a 2352-byte audio block).
#pragma once

#include "base/MacTypes.h"

// One region ('ddRL' record, 56 bytes on disk).
struct SDII_RegionRec {
    SInt32 id = 0;
    SInt32 start = 0;
    SInt32 end = 0;
    SInt32 start2 = 0;
    SInt32 reserved1 = 0;
    SInt32 reserved2 = 0;
    Str31 name = {0};
};

// One marker ('sdML' entry).
struct SDII_MarkerInfo {
    SInt32 position = 0;
    SInt16 type = 0;
    SInt16 number = 0;
    Str31 name = {0};
};

inline constexpr long kSDIIRegionSize = 56;
inline constexpr short kSDIIResourceID = 1000;
