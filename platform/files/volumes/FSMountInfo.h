// The lines of /proc/self/mountinfo, parsed. Octal escapes of the kernel
// ("\040" for a space) are decoded; malformed lines are skipped.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <sys/types.h>
#include <vector>

struct FSMountEntry {
    UInt64 mountID = 0;
    UInt64 parentID = 0;
    dev_t dev = 0;
    std::string root;
    std::string mountPoint;
    std::string mountOptions;
    std::string fsType;
    std::string source;
    std::string superOptions;

    bool HasOption(const char* option) const;
};

class FSMountInfo {
public:
    static std::vector<FSMountEntry> Parse(const std::string& text);
    static std::vector<FSMountEntry> ReadSelf();
    static std::string Unescape(const std::string& field);
};
