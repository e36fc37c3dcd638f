// What tells whether a volume changed: its counts and dates.
#pragma once

#include "base/MacTypes.h"

struct tVolumeInfo {
    UInt32 writeCount;
    UInt32 fileCount;
    UInt32 modificationDate;
    UInt32 creationDate;
};
