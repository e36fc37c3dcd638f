// The CRC of MPEG audio frames: CRC-16 with polynomial 0x8005, started at
// 0xFFFF, most significant bit first, no final XOR.
#pragma once

#include "base/MacTypes.h"

#include <cstddef>

class TMP3_CRC16 {
public:
    TMP3_CRC16();
    void Add(const UInt8* bytes, size_t count);
    void Add(UInt8 byte);
    UInt16 GetCRC() const { return UInt16(mCRC & 0xFFFF); }

private:
    static void InitTables();

    static UInt16 sCRC16Table[256];
    static bool sTablesInited;
    UInt32 mCRC = 0xFFFF;
};
