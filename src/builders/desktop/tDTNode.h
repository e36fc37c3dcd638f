// One 512-byte node of a desktop database, as it lies in memory. Its fields
// are read through CDTBTree's accessors, byte by byte, never by overlaying a
// structure.
#pragma once

#include "base/MacTypes.h"

struct tDTNode {
    UInt8 bytes[512];
};

// A leaf record of a desktop database begins with its key: the key length,
// the record type and, for type 3, the file id (big-endian, bytes 2 to 5).
using tDesktopDBKey = UInt8;
