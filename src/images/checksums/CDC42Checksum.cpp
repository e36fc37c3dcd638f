/*
 * Sums 16-bit words, eight to a round and then singly. Words are paired from the start of each
 * call, so a stream fed in parts must be split at even offsets.
 */
#include "src/images/checksums/CDC42Checksum.h"

#include "base/Endian.h"

namespace {

inline UInt32 Step(UInt32 sum, UInt16 word) {
    // The addition wraps at 32 bits; sum 0 with word 1 gives 0x80000000.
    sum += word;
    return (sum >> 1) | (sum << 31);
}

} // namespace

void CDC42Checksum::UpdateDC42(unsigned long& sum, const void* data, long length) {
    auto* p = static_cast<const UInt8*>(data);
    UInt32 s = UInt32(sum);
    long words = length > 0 ? length / 2 : 0;
    for (; words >= 8; words -= 8, p += 16) {
        for (int i = 0; i < 16; i += 2)
            s = Step(s, ReadBE16(p + i));
    }
    for (; words > 0; --words, p += 2)
        s = Step(s, ReadBE16(p));
    sum = s;
}

void CDC42Checksum::UpdateDC42WithConstant(unsigned long& sum, unsigned char value, unsigned long count) {
    UInt32 s = UInt32(sum);
    // Repeats the byte in both halves: 0xAB gives 0xABAB.
    const UInt16 word = UInt16(value * 257);
    for (unsigned long words = count / 2; words > 0; --words)
        s = Step(s, word);
    sum = s;
}
