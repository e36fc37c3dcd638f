/*
 * Turns lines of text into fault rules and unreadable block ranges, and hands them out as commands
 * run. AddRule splits off the first word and passes all but "unreadable" lines to
 * ParseCommandRule, which builds the rule in a local and stores it through Add only when the whole
 * line is good. Take and TakeShaping then search the stored rules in the order they were added and
 * let Use count them down, so asking for a fault changes the script. Parsing runs without the
 * lock; Add and AddUnreadable take it themselves, so they must not be called with fLock held.
 */
#include "iokit/mmcsim/MmcSimFaults.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <utility>

namespace {

bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value, int base = 0) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so an old error would make
    // a good number fail.
    errno = 0;
    unsigned long parsed = std::strtoul(text.c_str(), &end, base);
    // The whole text must be used up, so "12x" is refused. The sign needs its own test because
    // strtoul accepts a minus and wraps the value around to a large positive one.
    if (*end || errno || parsed > max || text[0] == '-') return false;
    *value = parsed;
    return true;
}

bool ParseSense(const std::string& text, MmcSimFault& fault) {
    std::istringstream parts(text);
    std::string key, asc, ascq;
    unsigned long k, a, q;
    // The third part takes all that is left, so in "3/11/00/1" it is "00/1", which ParseNumber
    // then refuses at the slash.
    if (!std::getline(parts, key, '/') || !std::getline(parts, asc, '/') || !std::getline(parts, ascq))
        return false;
    // All three values are parsed before one is stored, so a refused sense leaves the fault as it
    // was.
    if (!ParseNumber(key, 0x0F, &k, 16) || !ParseNumber(asc, 0xFF, &a, 16) ||
        !ParseNumber(ascq, 0xFF, &q, 16))
        return false;
    fault.key = UInt8(k);
    fault.asc = UInt8(a);
    fault.ascq = UInt8(q);
    return true;
}

bool ParseHexBytes(const std::string& text, std::vector<UInt8>& bytes) {
    // Two digits make a byte, so "0022FF" gives 00, 22, FF. A bad pair further on leaves the bytes
    // half filled, and the caller then drops the rule.
    if (text.empty() || text.size() % 2 != 0) return false;
    bytes.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        unsigned long value;
        if (!ParseNumber(text.substr(i, 2), 0xFF, &value, 16)) return false;
        bytes.push_back(UInt8(value));
    }
    return true;
}

bool ParseKind(const std::string& word, MmcSimFault::Kind* kind) {
    static const std::pair<const char*, MmcSimFault::Kind> kinds[] = {
        {"fail", MmcSimFault::kFail},    {"busy", MmcSimFault::kBusy},   {"sense", MmcSimFault::kRawSense},
        {"reply", MmcSimFault::kReply},  {"short", MmcSimFault::kShort}, {"garble", MmcSimFault::kGarble},
    };
    for (const auto& [name, value] : kinds)
        if (word == name) {
            *kind = value;
            return true;
        }
    return false;
}

// The words between the opcode and the counts: what each kind of rule needs.
bool ParseOperands(MmcSimFault& fault, std::istringstream& words) {
    std::string first, second;
    unsigned long value;
    switch (fault.kind) {
    case MmcSimFault::kRawSense:
    case MmcSimFault::kReply:
        return words >> first && ParseHexBytes(first, fault.bytes);
    case MmcSimFault::kShort:
        if (!(words >> first) || !ParseNumber(first, 0xFFFFFFFFu, &value)) return false;
        fault.offset = UInt32(value);
        return true;
    case MmcSimFault::kGarble:
        if (!(words >> first >> second) || !ParseNumber(first, 0xFFFFFFFFu, &value)) return false;
        fault.offset = UInt32(value);
        return ParseHexBytes(second, fault.bytes);
    // Fail and busy rules have no operands here; the sense of a fail rule is read later as a word
    // with a value.
    default:
        return true;
    }
}

} // namespace

void MmcSimFaults::Add(const MmcSimFault& fault) {
    std::lock_guard<std::mutex> hold(fLock);
    fFaults.push_back(fault);
}

void MmcSimFaults::AddUnreadable(UInt32 first, UInt32 last) {
    std::lock_guard<std::mutex> hold(fLock);
    fUnreadable.push_back({first, last});
}

void MmcSimFaults::Clear() {
    std::lock_guard<std::mutex> hold(fLock);
    fFaults.clear();
    fUnreadable.clear();
}

bool MmcSimFaults::AddRule(const std::string& line, std::string* error) {
    std::istringstream words(line);
    std::string kind;
    if (!(words >> kind) || kind[0] == '#') return true;
    if (kind == "unreadable") {
        std::string range;
        words >> range;
        std::size_t dash = range.find('-');
        unsigned long first, last;
        // Without a dash, substr takes the whole word, and "500" becomes the range 500 to 500. A
        // missing range is an empty word, which ParseNumber refuses.
        bool ok = ParseNumber(range.substr(0, dash), 0xFFFFFFFFu, &first);
        last = first;
        if (ok && dash != std::string::npos)
            ok = ParseNumber(range.substr(dash + 1), 0xFFFFFFFFu, &last) && last >= first;
        if (!ok) {
            *error = "bad block range in \"" + line + "\"";
            return false;
        }
        AddUnreadable(UInt32(first), UInt32(last));
        return true;
    }
    return ParseCommandRule(kind, words, line, error);
}

bool MmcSimFaults::ParseCommandRule(const std::string& kind, std::istringstream& words, const std::string& line,
                                    std::string* error) {
    MmcSimFault fault;
    std::string opcode, word;
    unsigned long value;
    if (!ParseKind(kind, &fault.kind) || !(words >> opcode) || !ParseNumber(opcode, 0xFF, &value)) {
        *error = "unknown fault rule \"" + line + "\"";
        return false;
    }
    fault.opcode = UInt8(value);
    fault.busy = fault.kind == MmcSimFault::kBusy;
    if (!ParseOperands(fault, words)) {
        *error = "bad operands in \"" + line + "\"";
        return false;
    }
    // Only a fail rule has to name a sense; the other kinds start out satisfied.
    bool sensed = fault.kind != MmcSimFault::kFail;
    while (words >> word) {
        std::string argument;
        if (!(words >> argument)) {
            *error = "missing value in \"" + line + "\"";
            return false;
        }
        // "sense" counts only for a fail rule. On another kind, or with a malformed value, it
        // falls through to the error below.
        if (word == "sense" && fault.kind == MmcSimFault::kFail && ParseSense(argument, fault))
            sensed = true;
        else if (word == "after" && ParseNumber(argument, 1000000, &value))
            fault.after = int(value);
        else if (word == "times" && ParseNumber(argument, 1000000, &value))
            fault.times = int(value);
        else {
            *error = "bad \"" + word + "\" in \"" + line + "\"";
            return false;
        }
    }
    if (!sensed) {
        *error = "no sense given in \"" + line + "\"";
        return false;
    }
    Add(fault);
    return true;
}

// With "after 2 times 1" the first two commands take after from 2 to 0 and pass, the third is hit
// and takes times to 0, and the fourth passes. A negative times is not counted down, so such a
// rule does not run out.
bool MmcSimFaults::Use(MmcSimFault& rule) {
    if (rule.times == 0) return false;
    if (rule.after > 0) {
        --rule.after;
        return false;
    }
    if (rule.times > 0) --rule.times;
    return true;
}

bool MmcSimFaults::Take(UInt8 opcode, MmcSimFault* fault) {
    std::lock_guard<std::mutex> hold(fLock);
    for (MmcSimFault& rule : fFaults) {
        // Use must be tested last because it counts. The search ends at the first rule that
        // applies, so later rules do not count this command: with "times 1" before "after 1" on
        // one opcode, the first command is hit, the second passes and the third is hit.
        if (rule.opcode != opcode || rule.ShapesReply() || !Use(rule)) continue;
        *fault = rule;
        return true;
    }
    return false;
}

std::vector<MmcSimFault> MmcSimFaults::TakeShaping(UInt8 opcode) {
    std::lock_guard<std::mutex> hold(fLock);
    std::vector<MmcSimFault> shaping;
    // Unlike in Take, the search goes on after a hit, so every matching rule counts this command.
    for (MmcSimFault& rule : fFaults)
        if (rule.opcode == opcode && rule.ShapesReply() && Use(rule)) shaping.push_back(rule);
    return shaping;
}

bool MmcSimFaults::IsUnreadable(UInt32 first, UInt32 count) {
    std::lock_guard<std::mutex> hold(fLock);
    // Ranges include their last block. For 100-200, ten blocks from 90 end at 99 and miss it,
    // while eleven reach 100. The sum is 64 bits wide so that a read up to the last 32-bit block
    // does not wrap to 0.
    for (const Range& range : fUnreadable)
        if (count > 0 && first <= range.last && UInt64(range.first) < UInt64(first) + count) return true;
    return false;
}
