#include "src/foundation/text/CRC16.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::uint16_t kPolynomial = 0x1021;

// Entry i is the remainder of the byte i shifted into the top of the register.
constexpr std::array<std::uint16_t, 256> MakeTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t crc = std::uint16_t(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ kPolynomial) : std::uint16_t(crc << 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<std::uint16_t, 256> sCRCTable = MakeTable();

inline std::uint16_t Step(std::uint16_t crc, std::uint8_t byte) {
    return std::uint16_t((crc << 8) ^ sCRCTable[(crc >> 8) ^ byte]);
}

} // namespace

unsigned short CRC16(const void* data, long length, unsigned short start) {
    auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint16_t crc = start;
    if (length <= 0) return crc;
    // Subcode generation runs this for every block written; four bytes a
    // round keeps the loop overhead off the table look-ups.
    long rounds = length / 4;
    for (long i = 0; i < rounds; ++i, bytes += 4) {
        crc = Step(crc, bytes[0]);
        crc = Step(crc, bytes[1]);
        crc = Step(crc, bytes[2]);
        crc = Step(crc, bytes[3]);
    }
    for (long i = 0; i < length % 4; ++i)
        crc = Step(crc, bytes[i]);
    return crc;
}
