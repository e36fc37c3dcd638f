// Computes any of the image checksums incrementally over a checksum record:
// start, feed bytes (or a run of one byte value), finish.
#pragma once

#include "src/images/checksums/HDIChecksum.h"

class UHDIChecksum {
public:
    // Clears the value and sets kind, size and start value; an unknown kind
    // gives kind 0, size 0, on which updating and finishing do nothing.
    static void Init(HDIChecksumStruct& sum, unsigned long kind);
    static void Update(HDIChecksumStruct& sum, const void* bytes, unsigned long length);
    // As Update over count bytes that all equal value.
    static void UpdateWithConstant(HDIChecksumStruct& sum, unsigned char value, unsigned long count);
    static void Finalize(HDIChecksumStruct& sum);
};
