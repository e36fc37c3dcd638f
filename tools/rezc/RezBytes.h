// Writing resource bodies: big-endian words and length-prefixed strings
// appended to the bytes of a resource.
#pragma once

#include "base/Endian.h"
#include "base/MacTypes.h"

#include <string>
#include <vector>

inline void Append16(std::vector<UInt8>& out, UInt16 value) {
    UInt8 bytes[2];
    WriteBE16(bytes, value);
    out.insert(out.end(), bytes, bytes + 2);
}

inline void Append32(std::vector<UInt8>& out, UInt32 value) {
    UInt8 bytes[4];
    WriteBE32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// One length byte, then the text (the caller keeps it within 255 bytes).
inline void AppendPString(std::vector<UInt8>& out, const std::string& text) {
    out.push_back(UInt8(text.size()));
    out.insert(out.end(), text.begin(), text.end());
}
