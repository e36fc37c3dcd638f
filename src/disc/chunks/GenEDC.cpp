/*
 * Computes a 32-bit checksum one byte at a time from a table built at compile time, and appends it
 * to the data it covers.
 */
#include "src/disc/chunks/GenEDC.h"

#include "base/Endian.h"

#include <array>

namespace {

// The generator reflected, for processing the low bit first.
constexpr UInt32 kReflectedPolynomial = 0xD8018001;

// Entry i is what byte i leaves after eight single-bit steps: 128 is shifted down to 1 in seven of
// them and becomes 0xD8018001 in the eighth.
constexpr std::array<UInt32, 256> MakeTable() {
    std::array<UInt32, 256> table{};
    for (UInt32 i = 0; i < 256; ++i) {
        UInt32 value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value >> 1) ^ ((value & 1) ? kReflectedPolynomial : 0);
        table[i] = value;
    }
    return table;
}

constexpr std::array<UInt32, 256> kTable = MakeTable();

} // namespace

UInt32 ComputeEDC(const unsigned char* data, unsigned long length) {
    UInt32 edc = 0;
    for (unsigned long i = 0; i < length; ++i)
        edc = (edc >> 8) ^ kTable[(edc ^ data[i]) & 0xFF];
    return edc;
}

// The buffer must have room for length + 4 bytes.
void GenEDC(unsigned char* data, unsigned long length) {
    UInt32 edc = ComputeEDC(data, length);
    WriteLE32(data + length, edc);
}
