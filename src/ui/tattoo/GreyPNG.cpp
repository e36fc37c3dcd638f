/*
 * Packs a block of grey pixels into a complete PNG file in memory. The rows, each behind a filter
 * byte, are deflated with zlib, then signature, header, picture data and end mark are appended to
 * one vector in that order.
 */
#include "src/ui/tattoo/GreyPNG.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <zlib.h>

#include <cstring>
#include <string>

namespace {

constexpr UInt8 kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr UInt8 kGreyColourType = 0;
constexpr UInt8 kNoFilter = 0;

// Most significant byte first, as PNG wants its numbers: 300 is appended as 00 00 01 2C.
void PutBE32(std::vector<UInt8>& out, UInt32 value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(UInt8(value >> shift));
}

void PutChunk(std::vector<UInt8>& out, const char* type, const std::vector<UInt8>& data) {
    PutBE32(out, UInt32(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, so start is taken after the
    // length is written.
    PutBE32(out, UInt32(crc32(0, out.data() + start, uInt(out.size() - start))));
}

} // namespace

std::vector<UInt8> EncodeGreyPNG(const UInt8* pixels, long width, long height) {
    std::vector<UInt8> header;
    PutBE32(header, UInt32(width));
    PutBE32(header, UInt32(height));
    header.insert(header.end(), {8, kGreyColourType, 0, 0, 0});
    // Each row starts with its filter byte.
    std::vector<UInt8> raw;
    raw.reserve(size_t((width + 1) * height));
    for (long row = 0; row < height; ++row) {
        raw.push_back(kNoFilter);
        raw.insert(raw.end(), pixels + row * width, pixels + (row + 1) * width);
    }
    // packedSize goes in as the room available and comes back as the bytes used, hence the resize
    // below.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<UInt8> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_SPEED) != Z_OK)
        LException::Throw(memFullErr);
    packed.resize(packedSize);
    std::vector<UInt8> out(kSignature, kSignature + sizeof kSignature);
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}
