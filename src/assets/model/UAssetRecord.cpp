/*
 * Converts strings, flags and 64-bit integers to and from the bytes of an asset record. The stream
 * carries no type marks, so each value must be read by the counterpart of its writer and in the
 * same order.
 */
#include "src/assets/model/UAssetRecord.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CKavorStream.h"

#include <vector>

namespace {
// More UTF-16 units than any text of a record holds: a damaged count.
constexpr UInt32 kMostUnits = 1u << 20;
} // namespace

void UAssetRecord::WriteString(CKavorStream& stream, const TCFString& text) {
    const long count = text.Length();
    // One spare unit keeps the buffer non-empty for an empty text.
    std::vector<unsigned short> units(size_t(count) + 1);
    if (count) text.Unicode(count, units.data());
    stream.WriteUInt32(UInt32(count));
    std::vector<UInt8> bytes(size_t(count) * 2);
    // High byte first whatever the host's order: U+20AC becomes 20 AC.
    for (long i = 0; i < count; ++i) bytes[size_t(i) * 2] = UInt8(units[size_t(i)] >> 8), bytes[size_t(i) * 2 + 1] = UInt8(units[size_t(i)]);
    if (count) stream.WriteBlock(bytes.data(), SInt64(bytes.size()));
}

TCFString UAssetRecord::ReadString(CKavorStream& stream) {
    const UInt32 count = stream.ReadUInt32();
    // Tested before the buffers are sized from it.
    if (count > kMostUnits) LException::Throw(paramErr);
    if (count == 0) return TCFString();
    std::vector<UInt8> bytes(size_t(count) * 2);
    stream.ReadBlock(bytes.data(), SInt64(bytes.size()));
    std::vector<unsigned short> units(count);
    for (UInt32 i = 0; i < count; ++i) units[i] = (unsigned short)(bytes[i * 2] << 8 | bytes[i * 2 + 1]);
    return TCFString((unsigned long)count, units.data());
}

void UAssetRecord::WriteFlag(CKavorStream& stream, bool flag) {
    const UInt8 b = flag ? 1 : 0;
    stream.WriteBlock(&b, 1);
}

bool UAssetRecord::ReadFlag(CKavorStream& stream) {
    UInt8 b = 0;
    stream.ReadBlock(&b, 1);
    return b != 0;
}

void UAssetRecord::WriteInt64(CKavorStream& stream, SInt64 value) {
    // Going through unsigned keeps the bits of negative values: -2 is written as FFFFFFFE, then
    // FFFFFFFF.
    stream.WriteUInt32(UInt32(UInt64(value)));
    stream.WriteUInt32(UInt32(UInt64(value) >> 32));
}

SInt64 UAssetRecord::ReadInt64(CKavorStream& stream) {
    const UInt32 low = stream.ReadUInt32();
    const UInt32 high = stream.ReadUInt32();
    return SInt64(UInt64(high) << 32 | low);
}
