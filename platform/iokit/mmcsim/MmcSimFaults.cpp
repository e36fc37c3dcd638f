#include "iokit/mmcsim/MmcSimFaults.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

bool ParseNumber(const std::string& text, unsigned long max, unsigned long* value, int base = 0) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    unsigned long parsed = std::strtoul(text.c_str(), &end, base);
    if (*end || errno || parsed > max || text[0] == '-') return false;
    *value = parsed;
    return true;
}

bool ParseSense(const std::string& text, MmcSimFault& fault) {
    std::istringstream parts(text);
    std::string key, asc, ascq;
    unsigned long k, a, q;
    if (!std::getline(parts, key, '/') || !std::getline(parts, asc, '/') || !std::getline(parts, ascq))
        return false;
    if (!ParseNumber(key, 0x0F, &k, 16) || !ParseNumber(asc, 0xFF, &a, 16) ||
        !ParseNumber(ascq, 0xFF, &q, 16))
        return false;
    fault.key = UInt8(k);
    fault.asc = UInt8(a);
    fault.ascq = UInt8(q);
    return true;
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
    MmcSimFault fault;
    std::string opcode, word;
    unsigned long value;
    if ((kind != "fail" && kind != "busy") || !(words >> opcode) || !ParseNumber(opcode, 0xFF, &value)) {
        *error = "unknown fault rule \"" + line + "\"";
        return false;
    }
    fault.opcode = UInt8(value);
    fault.busy = kind == "busy";
    bool sensed = fault.busy;
    while (words >> word) {
        std::string argument;
        if (!(words >> argument)) {
            *error = "missing value in \"" + line + "\"";
            return false;
        }
        if (word == "sense" && ParseSense(argument, fault))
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

bool MmcSimFaults::Take(UInt8 opcode, MmcSimFault* fault) {
    std::lock_guard<std::mutex> hold(fLock);
    for (MmcSimFault& rule : fFaults) {
        if (rule.opcode != opcode || rule.times == 0) continue;
        if (rule.after > 0) {
            --rule.after;
            continue;
        }
        if (rule.times > 0) --rule.times;
        *fault = rule;
        return true;
    }
    return false;
}

bool MmcSimFaults::IsUnreadable(UInt32 first, UInt32 count) {
    std::lock_guard<std::mutex> hold(fLock);
    for (const Range& range : fUnreadable)
        if (count > 0 && first <= range.last && UInt64(range.first) < UInt64(first) + count) return true;
    return false;
}
