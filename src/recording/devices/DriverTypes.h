// Records the source-drive layer shares with its callers.
#pragma once

#include "base/MacTypes.h"

// What the platform reports about the medium in a drive.
struct DriverGestaltMediaInfoResponse {
    UInt32 numberBlocks = 0;
    UInt32 blockSize = 0;
    SInt16 mediaType = 0;
};

// Media types of the medium's "Type".
enum : SInt16 {
    kMediaTypeUnknown = 128,
    kMediaTypeCDROM = 129,
    kMediaTypeDVDROM = 130,
    kMediaTypeDVDRAM = 131,
    kMediaTypeDVDR = 132,
    kMediaTypeCDR = 134,
    kMediaTypeCDRW = 135,
};

// Source-drive bus types.
enum : UInt8 {
    kDriverBusUnknown = 0,
    kDriverBusSCSI = 1,
    kDriverBusATAPI = 2,
    kDriverBusUSB = 3,
    kDriverBusFireWire = 4,
    kDriverBusDiscImage = 6,
};

// Device type word: DVD class in the high byte, CD class in the low byte.
enum : UInt16 {
    kDriverCDDiscImage = 1,
    kDriverCDDisk = 2,
    kDriverCDROM = 3,
    kDriverCDR = 4,
    kDriverCDRW = 5,
    kDriverDVDROM = 1 << 8,
    kDriverDVDR = 2 << 8,
    kDriverDVDRAM = 3 << 8,
    kDriverDVDRW = 4 << 8,
};
