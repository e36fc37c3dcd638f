// Raw 2352-byte CD sectors from what a host wrote: the sync pattern, the
// header, the user data, and the error detection and correction codes of
// mode 1 and mode 2 form 1 (ECMA-130), as an image of the disc carries them.
#pragma once

#include "base/MacTypes.h"

inline constexpr UInt32 kMmcSimRawSectorSize = 2352;

// Builds the raw sector at `block` from the `size` bytes the host sent with
// data block type `blockType`; false for a type that carries no data track.
bool MmcSimMakeRawSector(UInt8 blockType, const UInt8* written, UInt32 block, UInt8* raw);
// Where the 2048 bytes of user data sit in what the host wrote, -1 when the
// block has none (audio, or a mode 2 form 2 block).
int MmcSimUserDataOffset(UInt8 blockType, const UInt8* written);
