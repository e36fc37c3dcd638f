// An empty, writable HFS Plus volume: volume headers, the allocation bitmap,
// an empty extents overflow tree and a catalog that holds the root folder
// alone. For a scratch partition, whose space is already zero: only the
// blocks that are not zero are written.
#pragma once

#include "base/MacTypes.h"

class CBigFile;
class TCFString;

class UEmptyHFSPlusVolume {
public:
    static constexpr UInt32 kBlockSize = 4096;
    static constexpr UInt32 kNodeSize = 4096;
    static constexpr UInt32 kExtentsNodes = 4, kCatalogNodes = 8;

    // Writes the volume over bytes (a multiple of kBlockSize, at least 32
    // blocks) of the open file from offset. Write errors are thrown.
    static void Write(CBigFile& file, SInt64 offset, UInt64 bytes, const TCFString& name);
};
