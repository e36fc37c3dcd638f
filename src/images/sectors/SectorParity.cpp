#include "src/images/sectors/SectorParity.h"

#include <array>
#include <cstring>

namespace {

constexpr int kHeaderOffset = 12;
constexpr int kPParityOffset = 2076;
constexpr int kQParityOffset = 2248;
constexpr int kPColumns = 86;
constexpr int kPDataRows = 24;
constexpr int kQDiagonals = 26;
constexpr int kQDataLength = 43;
constexpr int kQWords = 1118; // the words that Q covers: header to the end of P

constexpr unsigned char TimesAlpha(unsigned char x) {
    return static_cast<unsigned char>((x << 1) ^ ((x & 0x80) ? 0x1D : 0));
}

struct Field {
    std::array<unsigned char, 256> exp{};
    std::array<unsigned char, 256> log{};
};

constexpr Field MakeField() {
    Field f;
    unsigned char x = 1;
    for (int i = 0; i < 255; ++i) {
        f.exp[i] = x;
        f.log[x] = static_cast<unsigned char>(i);
        x = TimesAlpha(x);
    }
    return f;
}

constexpr Field kField = MakeField();

constexpr unsigned char Multiply(unsigned char a, unsigned char b) {
    if (!a || !b) return 0;
    return kField.exp[(kField.log[a] + kField.log[b]) % 255];
}

// Dividing by alpha + 1, the difference of the two parity coefficients.
constexpr unsigned char kInverseOfAlphaPlusOne = kField.exp[(255 - kField.log[3]) % 255];

// Two parity bytes for a codeword whose checks are: the sum of all bytes is
// 0, and the sum of byte i times alpha^(n-1-i) is 0. data feeds the bytes in
// order; the parity takes the last two places.
template <typename ByteAt> void Encode(int dataLength, ByteAt byteAt, unsigned char& p0, unsigned char& p1) {
    unsigned char sum = 0, weighted = 0;
    for (int i = 0; i < dataLength; ++i) {
        unsigned char v = byteAt(i);
        sum ^= v;
        weighted = static_cast<unsigned char>(TimesAlpha(weighted) ^ v);
    }
    weighted = TimesAlpha(TimesAlpha(weighted));
    p0 = Multiply(static_cast<unsigned char>(weighted ^ sum), kInverseOfAlphaPlusOne);
    p1 = static_cast<unsigned char>(sum ^ p0);
}

void WriteP(unsigned char* from) {
    for (int column = 0; column < kPColumns; ++column) {
        unsigned char p0, p1;
        Encode(
            kPDataRows, [&](int row) { return from[row * kPColumns + column]; }, p0, p1);
        from[kPDataRows * kPColumns + column] = p0;
        from[(kPDataRows + 1) * kPColumns + column] = p1;
    }
}

void WriteQ(unsigned char* from) {
    for (int diagonal = 0; diagonal < kQDiagonals; ++diagonal) {
        for (int plane = 0; plane < 2; ++plane) {
            unsigned char q0, q1;
            Encode(
                kQDataLength, [&](int m) { return from[2 * ((44 * m + 43 * diagonal) % kQWords) + plane]; },
                q0, q1);
            from[2 * (kQWords + diagonal) + plane] = q0;
            from[2 * (kQWords + kQDiagonals + diagonal) + plane] = q1;
        }
    }
}

} // namespace

void SectorParity::Write(unsigned char* sector, bool headerAsZero) {
    unsigned char header[4];
    std::memcpy(header, sector + kHeaderOffset, 4);
    if (headerAsZero) std::memset(sector + kHeaderOffset, 0, 4);
    static_assert(kHeaderOffset + kPDataRows * kPColumns == kPParityOffset);
    static_assert(kHeaderOffset + 2 * kQWords == kQParityOffset);
    WriteP(sector + kHeaderOffset);
    WriteQ(sector + kHeaderOffset);
    std::memcpy(sector + kHeaderOffset, header, 4);
}
