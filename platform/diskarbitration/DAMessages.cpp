/*
 * Turns a DAMessage into one block of bytes and back. The size in the first four bytes covers
 * header and strings, so the decoder finds the end of the message from the bytes alone. A message
 * with the strings "sr0" and "" takes 16 + 4 + 1 = 21 bytes.
 */
#include "diskarbitration/DAMessages.h"

#include "base/Endian.h"

#include <cstring>

namespace {

constexpr size_t kHeaderSize = 16;
// More than any message the service sends; a size beyond it is not a message.
constexpr UInt32 kMaxMessageSize = 1 << 16;

void Put32(std::vector<UInt8>& out, size_t at, UInt32 value) {
    out[at] = UInt8(value >> 24);
    out[at + 1] = UInt8(value >> 16);
    out[at + 2] = UInt8(value >> 8);
    out[at + 3] = UInt8(value);
}

UInt32 Get32(const UInt8* in) {
    return UInt32(in[0]) << 24 | UInt32(in[1]) << 16 | UInt32(in[2]) << 8 | in[3];
}

} // namespace

std::vector<UInt8> DAEncodeMessage(const DAMessage& message) {
    std::vector<UInt8> out(kHeaderSize);
    Put32(out, 4, message.port);
    Put32(out, 8, message.kind);
    Put32(out, 12, UInt32(message.value));
    for (const std::string& text : message.strings) {
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    // Only now, with the strings appended, is the full size known.
    Put32(out, 0, UInt32(out.size()));
    return out;
}

bool DADecodeMessage(const void* bytes, DAMessage& message) {
    const UInt8* in = static_cast<const UInt8*>(bytes);
    UInt32 size = Get32(in);
    // The caller must provide at least the header and, past this check, as many bytes as the size
    // claims, for the loop reads up to there.
    if (size < kHeaderSize || size > kMaxMessageSize) return false;
    message.port = Get32(in + 4);
    message.kind = Get32(in + 8);
    message.value = SInt32(Get32(in + 12));
    message.strings.clear();
    const UInt8* end = in + size;
    for (const UInt8* p = in + kHeaderSize; p < end;) {
        const void* nul = std::memchr(p, 0, size_t(end - p));
        // The last string lacks its NUL. By now message is already partly overwritten.
        if (!nul) return false;
        const UInt8* stop = static_cast<const UInt8*>(nul);
        message.strings.emplace_back(reinterpret_cast<const char*>(p), size_t(stop - p));
        p = stop + 1;
    }
    return true;
}
