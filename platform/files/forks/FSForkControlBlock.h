// One open fork: the access path behind a fork reference number.
#pragma once

#include "base/MacTypes.h"

struct FSForkControlBlock {
    SInt16 refNum = 0;
    SInt16 vRefNum = 0;
    UInt32 nodeID = 0;
    bool resource = false;
    SInt8 permission = 0;
    bool canWrite = false;
    bool sharedWrite = false; // opened with fsRdWrShPerm
    int fd = -1;              // the data fork; resource forks are reached by path
    SInt64 mark = 0;
    bool written = false;

    FSForkControlBlock() = default;
    FSForkControlBlock(const FSForkControlBlock&) = delete;
    FSForkControlBlock& operator=(const FSForkControlBlock&) = delete;
    ~FSForkControlBlock();
};
