// One mounted file system as the File Manager shows it: a volume.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <sys/types.h>

struct FSVolume {
    SInt16 vRefNum = 0;
    UInt64 mountID = 0;
    dev_t dev = 0;
    std::string mountPoint; // absolute, as this process sees it
    std::string fsType;
    std::string source; // the device or the remote name
    std::string name;   // UTF-8
    std::string uuid;
    std::string deviceName; // "sr0" for /dev/sr0; empty when not a device
    bool readOnly = false;
    bool remote = false;
    bool caseInsensitive = false;
    bool listed = false; // holds files, and is not hidden under another mount
    bool mounted = true; // still in the mount table
};
