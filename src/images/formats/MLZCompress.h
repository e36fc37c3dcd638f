// The ADC compressor: LZ77 over independent 64 KB blocks with 3-byte hash
// chains, writing literal runs and 2- or 3-byte back references. It stops
// with -41 as soon as the output would pass the caller's capacity, which the
// image writer takes as "store this chunk raw".
#pragma once

#include "base/MacTypes.h"

inline constexpr long kMLZBlockSize = 0x10000;
inline constexpr long kMLZStorageSize = 0x40000;

// One block's view of the shared tables: head[hash] is the latest position
// with that hash, chain[position] the one before it; 0xFFFF is "none".
struct MLZInstance {
    const UInt8* input = nullptr;
    long length = 0;
    UInt16* head = nullptr;
    UInt16* chain = nullptr;
    UInt32 position = 0;
};

// *outLength is the output's capacity on entry and the bytes written on
// return. 0, or -41 when the output would not fit (what was written is
// counted). Throws 'nilP' when no working area can be had.
OSErr MLZCompressData(const void* input, long length, void* output, long* outLength);
// One block of at most 64 KB; -50 for a longer one.
OSErr MLZCompressBlock(const UInt8* input, long inLength, UInt8* output, long capacity, char* workArea,
                       long* written);
void MLZInitInstance(MLZInstance& instance, char* workArea, const UInt8* input, long length);
// The longest usable match at the current position (0 for none), entering
// the positions it consumes into the tables.
long FindLongestMatch(MLZInstance& instance, long maxLength, long* distance);
void CacheOffsets(MLZInstance& instance, long count);

// The shared working area, or a private one while another compression holds
// it; null when none can be allocated.
char* MLZGetStorage(long size);
void MLZReleaseStorage(char* area);
