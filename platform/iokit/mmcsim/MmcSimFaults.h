// The emulated recorder's fault script: commands that end with given sense
// or with BUSY, and blocks that cannot be read. One rule a line:
//   fail <opcode> sense <key>/<asc>/<ascq> [after <n>] [times <n>]
//   busy <opcode> [after <n>] [times <n>]
//   unreadable <first>[-<last>]
// Numbers are decimal or 0x-prefixed hexadecimal; sense values are hex.
// "after n" lets n commands of that code pass first; without "times" the
// rule holds for good.
#pragma once

#include "base/MacTypes.h"

#include <mutex>
#include <string>
#include <vector>

struct MmcSimFault {
    UInt8 opcode = 0;
    bool busy = false;
    UInt8 key = 0, asc = 0, ascq = 0;
    int after = 0;
    int times = -1; // -1: for good
};

class MmcSimFaults {
public:
    void Add(const MmcSimFault& fault);
    void AddUnreadable(UInt32 first, UInt32 last);
    // Parses one rule; blank lines and lines starting with '#' are accepted
    // and ignored. False with a reason for a malformed rule.
    bool AddRule(const std::string& line, std::string* error);
    void Clear();

    // The fault that applies to this command now, counting it as used.
    bool Take(UInt8 opcode, MmcSimFault* fault);
    bool IsUnreadable(UInt32 first, UInt32 count);

private:
    struct Range {
        UInt32 first, last;
    };
    std::mutex fLock;
    std::vector<MmcSimFault> fFaults;
    std::vector<Range> fUnreadable;
};
