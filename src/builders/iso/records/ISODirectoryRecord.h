// An ISO 9660 directory record as it is built before it goes into a
// directory extent, and the both-endian fields that records and volume
// descriptors hold (the little-endian copy first, then the big-endian one).
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

struct ISODirectoryRecord {
    static constexpr long kMaxLength = 255;
    // Byte 0 is the record's length.
    UInt8 bytes[256];

    short Length() const { return bytes[0]; }
};

inline void WriteBothEndian16(void* field, UInt16 value) {
    WriteLE16(field, value);
    WriteBE16(static_cast<UInt8*>(field) + 2, value);
}

inline void WriteBothEndian32(void* field, UInt32 value) {
    WriteLE32(field, value);
    WriteBE32(static_cast<UInt8*>(field) + 4, value);
}
