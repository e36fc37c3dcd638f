// Reading and writing the big-endian fields of a DVD-Video information file
// held in a handle, each checked against the file's size first.
#pragma once

#include "base/MacTypes.h"

namespace ifo {

// The fields patched here all lie before this offset.
constexpr long kMinimumSize = 0xC8;
enum : long {
    kRegionMask = 0x23,
    kTitleSetCount = 0x3E,
    kMenuStart = 0xC0,
    kTitleTable = 0xC4, // the manager's title search pointers (sector)
    kTitleStart = 0xC4, // a title set's title video objects
};

// The bad file set failure unless the file reaches kMinimumSize.
void CheckSize(Handle file);
// The bad file set failure unless offset + length bytes lie in the file.
void CheckRange(Handle file, UInt64 offset, UInt64 length);
UInt16 Read16(Handle file, long offset);
UInt32 Read32(Handle file, long offset);
void Write32(Handle file, long offset, UInt32 value);

} // namespace ifo
