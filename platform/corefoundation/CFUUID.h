// CFUUID: 128-bit universally unique identifiers (random, version 4).
#pragma once

#include "corefoundation/CFBase.h"

struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

using CFUUIDRef = const struct __CFUUID*;

CFTypeID CFUUIDGetTypeID();
// A new identifier from the system's random source; null when the source fails.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);
