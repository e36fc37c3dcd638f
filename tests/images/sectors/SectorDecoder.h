// An independent reader of raw 2352-byte Mode 2 sectors for the tests: it
// checks each field from the ECMA-130 definitions directly, bit by bit,
// sharing no code with the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sectortest {

inline std::uint32_t Be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline int FromBCD(unsigned char b) {
    return (b >> 4) * 10 + (b & 15);
}

// The EDC, one bit at a time, least significant bit first.
inline std::uint32_t SlowEDC(const unsigned char* data, size_t length) {
    std::uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ ((crc & 1) ? 0xD8018001u : 0);
    }
    return crc;
}

// GF(2^8) over x^8 + x^4 + x^3 + x^2 + 1, multiplied bit by bit.
inline unsigned char GfMultiply(unsigned char a, unsigned char b) {
    unsigned char product = 0;
    while (b) {
        if (b & 1) product ^= a;
        a = static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));
        b >>= 1;
    }
    return product;
}

inline unsigned char GfPower(int exponent) {
    unsigned char value = 1;
    for (int i = 0; i < exponent; ++i)
        value = GfMultiply(value, 2);
    return value;
}

// Both syndromes of a codeword whose check rows are all ones and
// alpha^(n-1) .. alpha^0.
inline bool CodewordHolds(const std::vector<unsigned char>& v) {
    unsigned char s0 = 0, s1 = 0;
    int n = int(v.size());
    for (int i = 0; i < n; ++i) {
        s0 ^= v[i];
        s1 ^= GfMultiply(GfPower(n - 1 - i), v[i]);
    }
    return s0 == 0 && s1 == 0;
}

// The P and Q codewords over the sector's 2340 bytes from byte 12, taken as
// 1170 16-bit words in two byte planes; Mode 2 takes the header as zero.
inline bool ParityHolds(const unsigned char* raw) {
    std::vector<unsigned char> s(raw + 12, raw + 2352);
    if (raw[15] == 2) s[0] = s[1] = s[2] = s[3] = 0;
    auto byteOf = [&](int word, int plane) { return s[2 * word + plane]; };
    for (int plane = 0; plane < 2; ++plane) {
        for (int column = 0; column < 43; ++column) {
            std::vector<unsigned char> v;
            for (int row = 0; row < 26; ++row)
                v.push_back(byteOf(43 * row + column, plane));
            if (!CodewordHolds(v)) return false;
        }
        for (int diagonal = 0; diagonal < 26; ++diagonal) {
            std::vector<unsigned char> v;
            for (int m = 0; m < 43; ++m)
                v.push_back(byteOf((44 * m + 43 * diagonal) % 1118, plane));
            v.push_back(byteOf(1118 + diagonal, plane));
            v.push_back(byteOf(1144 + diagonal, plane));
            if (!CodewordHolds(v)) return false;
        }
    }
    return true;
}

struct RawSector {
    bool syncOK = false;
    int minute = 0, second = 0, frame = 0, mode = 0;
    std::uint32_t subheader = 0;
    bool subheaderCopiesMatch = false;
    bool edcOK = false;
    bool parityOK = false;
    std::string data; // the 2048 user bytes of a Form 1 sector
};

inline RawSector Decode(const unsigned char* raw) {
    static const unsigned char kSync[12] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0};
    RawSector out;
    out.syncOK = std::equal(kSync, kSync + 12, raw);
    out.minute = FromBCD(raw[12]);
    out.second = FromBCD(raw[13]);
    out.frame = FromBCD(raw[14]);
    out.mode = raw[15];
    out.subheader = Be32(raw + 16);
    out.subheaderCopiesMatch = Be32(raw + 20) == out.subheader;
    std::uint32_t stored = raw[2072] | raw[2073] << 8 | raw[2074] << 16 | std::uint32_t(raw[2075]) << 24;
    out.edcOK = SlowEDC(raw + 16, 2056) == stored;
    out.parityOK = ParityHolds(raw);
    out.data.assign(reinterpret_cast<const char*>(raw + 24), 2048);
    return out;
}

} // namespace sectortest
