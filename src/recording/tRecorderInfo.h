// What a recorder tells about itself for the recorder settings and the
// scripting suite, and what it knows of the medium it holds.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/DeviceTypes.h"

struct tRecorderInfo {
    DeviceRef device = 0;
    TCFString name;
    TCFString identification;
    TCFString bus;
    TCFString firmware;
    TCFString bufferSize;
    Boolean burnProof = false;
    Boolean testWrite = false;
    Boolean flag3 = false;
    Boolean flag4 = false;
};

struct tMediaInfo {
    // The unit status of TestUnitReady.
    SInt32 unitStatus = 0;
    // 255 when the unit is not ready.
    UInt8 mediaType = 0;
    Boolean blank = false;
    Boolean writable = false;
    Boolean erasable = false;
    UInt32 freeBlocks = 0;
};
