// One command as the device layer runs it: the block, the data range, and
// what came back. Cleared to zero before every command.
#pragma once

#include "base/MacTypes.h"

enum { kCDBNoData = 0, kCDBFromDevice = 1, kCDBToDevice = 2 };

struct tKavorUserClientExecuteCDB {
    UInt8 cdb[16] = {};
    UInt16 cdbLength = 0;
    UInt32 timeout = 0; // milliseconds
    void* buffer = nullptr;
    SInt32 transferLength = 0;
    UInt32 direction = kCDBNoData;
    UInt32 realizedLength = 0;
    UInt32 taskStatus = 0;
    UInt8 senseData[20] = {};
    UInt32 senseLength = 0; // 18 whenever the status is CHECK CONDITION
};
