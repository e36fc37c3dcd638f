/*
 * Reads, writes and searches big-endian bit fields in a block of memory that the caller supplies
 * and must keep alive. The position is a byte index plus a bit offset from 0 to 7, counted from
 * the most significant bit, and reading and writing share it. Whole-byte transfers copy directly
 * when the bit offset is 0 and otherwise go byte by byte. The position may run beyond the block;
 * the bulk copies clip what they touch but still advance by the full count.
 */
#include "src/media/streams/BitIO.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A start code or other pattern as its bytes in the stream, most
// significant first.
std::array<unsigned char, 4> BigEndian(unsigned long value) {
    return {static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
            static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
}

} // namespace

BitIO::BitIO(unsigned char* buffer, unsigned long size) { Specify(buffer, size); }

void BitIO::Specify(unsigned char* buffer, unsigned long size) {
    fBuffer = buffer;
    // A null buffer gets size 0, so the bounds checks below keep the bulk copies from touching it.
    fBufferSize = buffer ? static_cast<std::uint32_t>(size) : 0;
    fBytePosition = 0;
    fBitPosition = 0;
}

void BitIO::SetBytePosition(unsigned long position) {
    fBytePosition = static_cast<std::uint32_t>(position);
    fBitPosition = 0;
}

void BitIO::Align(unsigned char clear) {
    if (fBitPosition == 0) return;
    if (clear) {
        // Keeps the bits already passed and clears the rest: at bit position 3 the mask is 0xE0.
        unsigned char keep = static_cast<unsigned char>(0xFF00u >> fBitPosition);
        SetByteAt(fBytePosition, ByteAt(fBytePosition) & keep);
    }
    fBytePosition += 1;
    fBitPosition = 0;
}

void BitIO::AlignToBytes(unsigned long unit, unsigned char clear) {
    Align(clear);
    if (unit == 0) return;
    // Rounds up to a multiple of unit, counted from the start of the block: position 13 with unit
    // 4 goes to 16. A unit of 0 was sorted out above, as it would divide by zero.
    unsigned long target = (fBytePosition + unit - 1) / unit * unit;
    if (fBytePosition >= target) return;
    if (clear)
        ClearBytes(target - fBytePosition);
    else
        SetBytePosition(target);
}

void BitIO::ClearBytes(unsigned long n) {
    if (fBitPosition == 0) {
        // Only the part inside the block is cleared, but the position moves by all of n.
        if (fBytePosition < fBufferSize)
            std::memset(fBuffer + fBytePosition, 0, std::min<unsigned long>(n, fBufferSize - fBytePosition));
        fBytePosition += static_cast<std::uint32_t>(n);
        return;
    }
    for (unsigned long i = 0; i < n; ++i) PutByte(0);
}

// Looks at the next n bits, at most 32, without moving the position; GetBits adds the move.
unsigned long BitIO::NextBits(unsigned char n) {
    if (n == 0) return 0;
    if (n > 32) n = 32;
    // At most 7 + 32 bits: five bytes hold them.
    std::uint64_t word = 0;
    for (unsigned i = 0; i < 5; ++i) word = (word << 8) | ByteAt(fBytePosition + i);
    // Pushes the bits already used above bit 39, where the mask removes them. At bit position 3
    // with n = 5, three bits fall away and the shift by 35 leaves the next five.
    word <<= fBitPosition;
    word &= 0xFFFFFFFFFFull;
    return static_cast<unsigned long>(word >> (40 - n));
}

unsigned long BitIO::GetBits(unsigned char n) {
    unsigned long value = NextBits(n);
    // Uses the same limit of 32 as NextBits, so the position moves by just the bits returned.
    SkipBits(n > 32 ? 32 : n);
    return value;
}

void BitIO::SkipBits(unsigned char n) {
    // From bit position 6, skipping 5 makes 11 bits: one byte forward and bit position 3.
    unsigned long bits = fBitPosition + n;
    fBytePosition += static_cast<std::uint32_t>(bits / 8);
    fBitPosition = static_cast<std::uint32_t>(bits % 8);
}

unsigned long long BitIO::GetUInt64() {
    // A statement of its own, because C++ does not fix the order in which the two operands of |
    // are evaluated, and the high half must be read first.
    unsigned long long high = GetUInt32();
    return (high << 32) | GetUInt32();
}

float BitIO::GetFloat() {
    std::uint32_t bits = static_cast<std::uint32_t>(GetUInt32());
    float value;
    // Copying the bytes reinterprets the bit pattern without breaking the aliasing rules a pointer
    // cast would.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double BitIO::GetDouble() {
    std::uint64_t bits = GetUInt64();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

unsigned long BitIO::GetBytes(void* destination, unsigned long n) {
    auto* out = static_cast<unsigned char*>(destination);
    if (fBitPosition == 0) {
        unsigned long inside = fBytePosition < fBufferSize ? std::min<unsigned long>(n, fBufferSize - fBytePosition) : 0;
        if (inside) std::memcpy(out, fBuffer + fBytePosition, inside);
        // What lies beyond the block is delivered as zeros, so the destination is filled
        // completely and n is returned even at the end.
        if (n > inside) std::memset(out + inside, 0, n - inside);
        fBytePosition += static_cast<std::uint32_t>(n);
        return n;
    }
    for (unsigned long i = 0; i < n; ++i) out[i] = GetByte();
    return n;
}

void BitIO::PutBits(unsigned char n, unsigned long v) {
    if (n > 32) n = 32;
    while (n > 0) {
        // Works through one byte at a time. At bit position 6, writing the five bits 10110 puts 10
        // into the end of this byte and 110 into the top of the next.
        unsigned take = std::min<unsigned>(8 - fBitPosition, n);
        unsigned mask = (1u << take) - 1;
        unsigned bits = static_cast<unsigned>((static_cast<std::uint64_t>(v) >> (n - take)) & mask);
        unsigned shift = 8 - fBitPosition - take;
        unsigned char byte = ByteAt(fBytePosition);
        // Replaces only the bits under the mask, so neighbouring fields in the same byte survive.
        byte = static_cast<unsigned char>((byte & ~(mask << shift)) | (bits << shift));
        SetByteAt(fBytePosition, byte);
        n = static_cast<unsigned char>(n - take);
        fBitPosition += take;
        if (fBitPosition == 8) {
            fBitPosition = 0;
            fBytePosition += 1;
        }
    }
}

void BitIO::PutUInt64(unsigned long long v) {
    PutUInt32(static_cast<unsigned long>(v >> 32));
    PutUInt32(static_cast<unsigned long>(v & 0xFFFFFFFFu));
}

void BitIO::PutFloat(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutUInt32(bits);
}

void BitIO::PutDouble(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutUInt64(bits);
}

void BitIO::PutBytes(const void* source, unsigned long n) {
    const auto* in = static_cast<const unsigned char*>(source);
    if (fBitPosition == 0) {
        unsigned long inside = fBytePosition < fBufferSize ? std::min<unsigned long>(n, fBufferSize - fBytePosition) : 0;
        // memmove allows the source to overlap the block itself. Bytes that would land beyond the
        // block are dropped.
        if (inside) std::memmove(fBuffer + fBytePosition, in, inside);
        fBytePosition += static_cast<std::uint32_t>(n);
        return;
    }
    for (unsigned long i = 0; i < n; ++i) PutByte(in[i]);
}

bool BitIO::MatchesAt(unsigned long index, const unsigned char* pattern, int length) const {
    for (int i = 0; i < length; ++i)
        if (ByteAt(index + static_cast<unsigned long>(i)) != pattern[i]) return false;
    return true;
}

// Finds the first match starting at or after the current byte and before end, and leaves the
// position on it. The match may extend past end, which limits only its first byte. On failure the
// position becomes end, or stays as it is if it was already there or beyond.
bool BitIO::ScanForward(const unsigned char* pattern, int length, long end) {
    fBitPosition = 0;
    if (end <= 0 || fBytePosition >= static_cast<unsigned long>(end)) return false;
    // Beyond the block only zeros could match; no caller looks for those there.
    unsigned long last = std::min<unsigned long>(static_cast<unsigned long>(end), fBufferSize);
    for (unsigned long p = fBytePosition; p < last; ++p) {
        // Comparing the first byte here spares most positions the call.
        if (fBuffer[p] == pattern[0] && MatchesAt(p, pattern, length)) {
            fBytePosition = static_cast<std::uint32_t>(p);
            return true;
        }
    }
    fBytePosition = static_cast<std::uint32_t>(end);
    return false;
}

// Searches from the current byte down to stop, both included, so a match at the present position
// is found again unless the caller steps back first. A negative stop means the start of the block;
// on failure the position ends at stop.
bool BitIO::ScanBackward(const unsigned char* pattern, int length, long stop) {
    fBitPosition = 0;
    unsigned long low = stop < 0 ? 0 : static_cast<unsigned long>(stop);
    if (low >= fBytePosition) return low == fBytePosition && MatchesAt(fBytePosition, pattern, length);
    // Tests before it decrements, so the unsigned index can reach 0 without wrapping round.
    for (unsigned long p = fBytePosition + 1; p-- > low;) {
        if (MatchesAt(p, pattern, length)) {
            fBytePosition = static_cast<std::uint32_t>(p);
            return true;
        }
    }
    fBytePosition = static_cast<std::uint32_t>(low);
    return false;
}

bool BitIO::ScanByte(unsigned char b, long end) {
    const unsigned char pattern[] = {b};
    return ScanForward(pattern, 1, end);
}

bool BitIO::ScanBytes(unsigned char b0, unsigned char b1, long end) {
    const unsigned char pattern[] = {b0, b1};
    return ScanForward(pattern, 2, end);
}

bool BitIO::ScanBytes(unsigned char b0, unsigned char b1, unsigned char b2, long end) {
    const unsigned char pattern[] = {b0, b1, b2};
    return ScanForward(pattern, 3, end);
}

// Skips the top byte of the four: 0x0001BA is searched as 00 01 BA. The temporary array lives
// until the call returns.
bool BitIO::Scan24(unsigned long value, long end) { return ScanForward(BigEndian(value).data() + 1, 3, end); }

bool BitIO::ScanLong(unsigned long value, long end) { return ScanForward(BigEndian(value).data(), 4, end); }

bool BitIO::Scan24Reverse(unsigned long value, long stop) {
    return ScanBackward(BigEndian(value).data() + 1, 3, stop);
}

bool BitIO::ScanLongReverse(unsigned long value, long stop) {
    return ScanBackward(BigEndian(value).data(), 4, stop);
}
