// The description of an MMC drive ('Kplg' resource, 28 big-endian bytes):
// three words handed on to the recorder base, the default speed map, the
// flag bytes A, B and C with one spare byte, and two reserved words.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

struct tMMCDriveDescription {
    static constexpr long kSize = 28;

    UInt32 words[3] = {};
    UInt32 speedMap = 0;
    UInt8 flagsA = 0;
    UInt8 flagsB = 0;
    UInt8 flagsC = 0;
    UInt8 spare = 0;
    UInt32 reserved[2] = {};

    static tMMCDriveDescription Read(const UInt8* bytes) {
        tMMCDriveDescription d;
        for (int i = 0; i < 3; ++i)
            d.words[i] = ReadBE32(bytes + 4 * i);
        d.speedMap = ReadBE32(bytes + 12);
        d.flagsA = bytes[16];
        d.flagsB = bytes[17];
        d.flagsC = bytes[18];
        d.spare = bytes[19];
        d.reserved[0] = ReadBE32(bytes + 20);
        d.reserved[1] = ReadBE32(bytes + 24);
        return d;
    }
};
