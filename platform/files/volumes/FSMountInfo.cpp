/*
 * Turns the kernel's mount table into entries, one for each line that parses. ReadSelf gets the
 * text, Parse splits it into lines, and ParseLine splits a line at blanks before Unescape runs, so
 * an escaped space inside a path can't break a field in two.
 */
#include "files/volumes/FSMountInfo.h"

#include <fstream>
#include <sstream>
#include <sys/sysmacros.h>

namespace {

bool ParseNumber(const std::string& text, UInt64& out) {
    if (text.empty()) return false;
    UInt64 value = 0;
    for (char c : text) {
        // Signs, blanks and letters are refused, and out keeps its old value on failure.
        if (c < '0' || c > '9') return false;
        value = value * 10 + UInt64(c - '0');
    }
    out = value;
    return true;
}

bool ParseDevice(const std::string& text, dev_t& out) {
    size_t colon = text.find(':');
    UInt64 major = 0, minor = 0;
    // Both halves must be plain numbers: "8:2" gives major 8 and minor 2, while "8:" fails on its
    // empty half.
    if (colon == std::string::npos || !ParseNumber(text.substr(0, colon), major) ||
        !ParseNumber(text.substr(colon + 1), minor))
        return false;
    out = makedev(major, minor);
    return true;
}

bool ParseLine(const std::string& line, FSMountEntry& entry) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;)
        fields.push_back(field);
    // A varying number of optional fields starts at index 6 and ends at a lone "-". In "25 1 8:2 /
    // / rw shared:1 - ext4 /dev/sda2 rw" dash stops at 7, so the type is field 8 and the source
    // field 9.
    size_t dash = 6;
    while (dash < fields.size() && fields[dash] != "-")
        ++dash;
    // The second test also catches a line without the "-", where dash has run to the end.
    if (fields.size() < 6 || dash + 2 >= fields.size()) return false;
    if (!ParseNumber(fields[0], entry.mountID) || !ParseNumber(fields[1], entry.parentID) ||
        !ParseDevice(fields[2], entry.dev))
        return false;
    entry.root = FSMountInfo::Unescape(fields[3]);
    entry.mountPoint = FSMountInfo::Unescape(fields[4]);
    entry.mountOptions = fields[5];
    entry.fsType = FSMountInfo::Unescape(fields[dash + 1]);
    entry.source = FSMountInfo::Unescape(fields[dash + 2]);
    entry.superOptions = dash + 3 < fields.size() ? fields[dash + 3] : std::string();
    return !entry.mountPoint.empty() && entry.mountPoint[0] == '/';
}

bool ListHas(const std::string& list, const char* option) {
    // Whole items are compared, so asking for "ro" is not answered by "errors=remount-ro".
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (item == option) return true;
    return false;
}

} // namespace

bool FSMountEntry::HasOption(const char* option) const {
    // An option may be set on this mount alone or on the file system as a whole; either counts.
    return ListHas(mountOptions, option) || ListHas(superOptions, option);
}

std::string FSMountInfo::Unescape(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const char* d = field.data() + i + 1;
            bool octal = true;
            for (int k = 0; k < 3; ++k)
                octal = octal && d[k] >= '0' && d[k] <= '7';
            if (octal) {
                // Each digit gives three bits: for "\040", 4 << 3 is 32, a space.
                out += char(((d[0] - '0') << 6) | ((d[1] - '0') << 3) | (d[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<FSMountEntry> FSMountInfo::Parse(const std::string& text) {
    std::vector<FSMountEntry> entries;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        FSMountEntry entry;
        if (ParseLine(line, entry)) entries.push_back(entry);
    }
    return entries;
}

std::vector<FSMountEntry> FSMountInfo::ReadSelf() {
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    // If the file can't be opened nothing is inserted, and the result is an empty list.
    text << file.rdbuf();
    return Parse(text.str());
}
