// Finds how a disc image file stores its sectors (2048, 2056 or 2352 bytes,
// scrambled or not, with or without a 150-sector pregap) by trying each
// storage form in a fixed order until a volume is recognised in it.
#pragma once

#include "src/disc/images/tDiscImageDescription.h"

class CBigFile;
class TFSSpec;

class UDiscImage {
public:
    static constexpr long kBufferSize = 2352;
    static constexpr long kMinimumSectors = 19;
    static constexpr long kPregap = 150;

    // True when a volume was found; the description then holds the form it
    // was found in, otherwise only the file type, kind, length and the first
    // guess of the sector size. The file must be open for reading.
    static bool DetectDiscImageType(CBigFile* file, tDiscImageDescription& description);
    // Opens the file read only (as a compressed image when it is one),
    // detects and closes it.
    static bool DetectDiscImageType(const TFSSpec& spec, tDiscImageDescription& description);
    // One attempt in the description's sector size, scrambling and pregap,
    // which sets the found flags, names and kind. buffer holds kBufferSize.
    static bool FindFileSystem(CBigFile* file, tDiscImageDescription& description, char* buffer);
    // ISO 9660 beside an HFS, HFS+ or UFS volume.
    static bool IsHybridDescription(const tDiscImageDescription& description);
};
