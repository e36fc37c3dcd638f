// The emulated recorder's fault script: commands that end with given sense
// or with BUSY, replies that arrive cut short or garbled, and blocks that
// cannot be read. One rule a line:
//   fail <opcode> sense <key>/<asc>/<ascq> [after <n>] [times <n>]
//   busy <opcode> [after <n>] [times <n>]
//   sense <opcode> <bytes> [after <n>] [times <n>]      CHECK CONDITION with these
//                                                        raw sense bytes, in any form
//   reply <opcode> <bytes> [after <n>] [times <n>]      the reply is these bytes
//   short <opcode> <count> [after <n>] [times <n>]      at most count bytes arrive
//   garble <opcode> <offset> <bytes> [after <n>] [times <n>]
//                                                        the reply's bytes from offset
//                                                        on replaced, as far as it goes
//   unreadable <first>[-<last>]
// Numbers are decimal or 0x-prefixed hexadecimal; sense values and <bytes>
// are hex ("0022FF", at least one byte). "after n" lets n commands of that
// code pass first; without "times" the rule holds for good. Rules that shape
// a reply (short, garble) apply on top of the drive's own answer and of each
// other; the others end the command.
#pragma once

#include "base/MacTypes.h"

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

struct MmcSimFault {
    enum Kind { kFail, kBusy, kRawSense, kReply, kShort, kGarble };
    UInt8 opcode = 0;
    Kind kind = kFail;
    bool busy = false;
    UInt8 key = 0, asc = 0, ascq = 0;
    // Sense or reply bytes, or the bytes written over the reply.
    std::vector<UInt8> bytes;
    // Where garbling starts, or how many bytes a short reply keeps.
    UInt32 offset = 0;
    int after = 0;
    int times = -1; // -1: for good

    bool ShapesReply() const { return kind == kShort || kind == kGarble; }
};

class MmcSimFaults {
public:
    void Add(const MmcSimFault& fault);
    void AddUnreadable(UInt32 first, UInt32 last);
    // Parses one rule; blank lines and lines starting with '#' are accepted
    // and ignored. False with a reason for a malformed rule.
    bool AddRule(const std::string& line, std::string* error);
    void Clear();

    // The fault that ends this command now, counting it as used.
    bool Take(UInt8 opcode, MmcSimFault* fault);
    // The rules that shape this command's reply now, in script order,
    // counting each as used.
    std::vector<MmcSimFault> TakeShaping(UInt8 opcode);
    bool IsUnreadable(UInt32 first, UInt32 count);

private:
    bool ParseCommandRule(const std::string& kind, std::istringstream& words, const std::string& line,
                          std::string* error);
    // Counts a rule as met by one more command; true when it applies to it.
    static bool Use(MmcSimFault& rule);

    struct Range {
        UInt32 first, last;
    };
    std::mutex fLock;
    std::vector<MmcSimFault> fFaults;
    std::vector<Range> fUnreadable;
};
