// The checksum record that image files store: a kind, the size of the value in
// bits and 128 bytes of value. While a sum runs, the value area holds its
// working state; once finished, the value as stored in the file.
#pragma once

#include "base/MacTypes.h"

enum : UInt32 {
    kHDIChecksumNone = 0,
    kHDIChecksumCRC28 = 1,
    kHDIChecksumCRC32 = 2,
    kHDIChecksumDC42 = 3,
    kHDIChecksumMD5 = 4,
};

inline constexpr long kHDIChecksumRecordSize = 136;

struct HDIChecksumStruct {
    UInt32 type = kHDIChecksumNone;
    UInt32 bitCount = 0;
    // The 32-bit sums keep their register big-endian in the first four bytes,
    // so a finished value reads the same in memory and in the file.
    UInt8 data[128] = {};
};

// The 136-byte stored form, field by field (big-endian).
void WriteHDIChecksum(void* out, const HDIChecksumStruct& sum);
void ReadHDIChecksum(const void* in, HDIChecksumStruct& sum);
