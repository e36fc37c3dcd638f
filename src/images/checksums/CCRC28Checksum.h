// The image format's "CRC-28": the right-shifting table scheme of CRC-32, but
// with the unreflected polynomial word 0x04C11DB7.
#pragma once

#include "base/MacTypes.h"

class CCRC28Checksum {
public:
    static void UpdateCRC28(unsigned long& crc, const void* data, long length);
    static void UpdateCRC28WithConstant(unsigned long& crc, unsigned char value, unsigned long count);
    static const UInt32* BuildCRC28Table();
};
