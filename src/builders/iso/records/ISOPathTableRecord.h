// One record of an ISO 9660 path table: identifier length, extended
// attribute length 0, the extent's location, the parent's number, the
// identifier and a pad byte after an identifier of odd length. The L table
// holds the numbers little-endian, the M table big-endian.
#pragma once

#include "base/MacTypes.h"

// The root's identifier: one zero byte.
inline constexpr unsigned char kRootPathTableIdentifier[2] = {1, 0};

// Fills out (at least 8 + 256 bytes) from a length-prefixed identifier and
// gives the record's length.
long MakePathTableRecord(UInt8* out, const unsigned char* identifier, UInt32 location, UInt16 parent,
                         bool littleEndian);
