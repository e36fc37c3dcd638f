// A drive as the drive pool knows it across launches: its bus type, device
// type and description. The 132-byte big-endian image the preferences file
// keeps: a 32-bit bus type, then two length-prefixed strings of up to 63
// characters in 64-byte fields.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <cstring>

struct tCDDriverIdentification {
    static constexpr long kSize = 132;
    static constexpr long kStringField = 64;

    SInt32 busType = 0;
    Str63 deviceType = {};
    Str63 deviceDescription = {};

    void Read(const UInt8* image) {
        busType = SInt32(ReadBE32(image));
        ReadString(image + 4, deviceType);
        ReadString(image + 4 + kStringField, deviceDescription);
    }
    void Write(UInt8* image) const {
        WriteBE32(image, UInt32(busType));
        std::memcpy(image + 4, deviceType, kStringField);
        std::memcpy(image + 4 + kStringField, deviceDescription, kStringField);
    }

private:
    // A length byte above 63 is cut to what the field can hold.
    static void ReadString(const UInt8* field, Str63 out) {
        std::memcpy(out, field, kStringField);
        if (out[0] > kStringField - 1) out[0] = kStringField - 1;
    }
};
