// What the Process Manager tells about a process: this program's own, or
// another copy of it (ProcessList.h); its file is the executable the system
// started.
#pragma once

#include "carbon/processes/FrontProcess.h"
#include "files/Files.h"

inline constexpr OSErr procNotFound = -600;

struct ProcessInfoRec {
    UInt32 processInfoLength;
    StringPtr processName;
    ProcessSerialNumber processNumber;
    UInt32 processType;
    OSType processSignature;
    UInt32 processMode;
    Ptr processLocation;
    UInt32 processSize;
    UInt32 processFreeMem;
    ProcessSerialNumber processLauncher;
    UInt32 processLaunchDate;
    UInt32 processActiveTime;
    FSSpecPtr processAppSpec;
};

// Fills the fields whose pointers are given (processName, processAppSpec);
// procNotFound for a process that is no copy of this program.
OSErr GetProcessInformation(const ProcessSerialNumber* PSN, ProcessInfoRec* info);
