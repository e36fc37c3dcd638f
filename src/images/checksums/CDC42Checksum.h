// The 32-bit sum of the older Disk Copy images: per big-endian 16-bit word,
// add and rotate right by one. A trailing odd byte is not summed.
#pragma once

#include "base/MacTypes.h"

class CDC42Checksum {
public:
    static void UpdateDC42(unsigned long& sum, const void* data, long length);
    // count bytes of value: count / 2 words of value * 257.
    static void UpdateDC42WithConstant(unsigned long& sum, unsigned char value, unsigned long count);
};
