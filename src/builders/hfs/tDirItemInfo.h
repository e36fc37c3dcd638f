// One entry of a directory as the catalog builder needs it.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

struct tDirItemInfo {
    UInt32 creationDate; // local time
    UInt32 modificationDate;
    UInt8 fileThread;
    UInt8 locked;
    UInt8 unused;
    UInt8 utcDatesValid;
    UInt32 valence; // entries of a directory; 0 for a file
    UInt32 catalogID;
    UInt8 finderInfo[16]; // stored (big-endian) form
    UInt8 extFinderInfo[16];
    UInt32 resourceStart;
    SInt32 resourceLength;
    UInt32 dataStart;
    Int64 dataLength;
    UInt32 utcDates[5]; // creation, content, attribute, access, backup
};
