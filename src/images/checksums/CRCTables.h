// Table-driven right-shifting CRC steps shared by CRC-32 and CRC-28; they
// differ only in the polynomial word that builds the table.
#pragma once

#include "base/MacTypes.h"

#include <array>

using CRCTable = std::array<UInt32, 256>;

constexpr CRCTable MakeCRCTable(UInt32 polynomial) {
    CRCTable table{};
    for (UInt32 i = 0; i < 256; ++i) {
        UInt32 x = i;
        for (int round = 0; round < 8; ++round)
            x = (x & 1) ? (x >> 1) ^ polynomial : x >> 1;
        table[i] = x;
    }
    return table;
}

inline UInt32 CRCStep(const CRCTable& table, UInt32 crc, UInt8 byte) {
    return (crc >> 8) ^ table[(crc ^ byte) & 0xFF];
}

// Eight bytes a round, then the rest one by one.
inline UInt32 CRCUpdate(const CRCTable& table, UInt32 crc, const UInt8* p, long length) {
    for (; length >= 8; length -= 8, p += 8) {
        crc = CRCStep(table, crc, p[0]);
        crc = CRCStep(table, crc, p[1]);
        crc = CRCStep(table, crc, p[2]);
        crc = CRCStep(table, crc, p[3]);
        crc = CRCStep(table, crc, p[4]);
        crc = CRCStep(table, crc, p[5]);
        crc = CRCStep(table, crc, p[6]);
        crc = CRCStep(table, crc, p[7]);
    }
    for (; length > 0; --length)
        crc = CRCStep(table, crc, *p++);
    return crc;
}

inline UInt32 CRCUpdateConstant(const CRCTable& table, UInt32 crc, UInt8 value, unsigned long count) {
    for (; count > 0; --count)
        crc = CRCStep(table, crc, value);
    return crc;
}
