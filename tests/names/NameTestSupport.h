// Helpers shared by the name tests: strings from UTF-16 literals, length-
// prefixed strings, and an independent bit-by-bit CRC to check marks against.
#pragma once

#include "src/foundation/text/TCFString.h"

#include <cstdint>
#include <string>
#include <vector>

inline TCFString U16(const std::u16string& text) {
    return TCFString(text.size(), reinterpret_cast<const unsigned short*>(text.data()));
}

inline std::vector<UniChar> Units(const std::u16string& text) {
    return {text.begin(), text.end()};
}

inline std::u16string ToU16(const std::vector<UniChar>& units) {
    return {units.begin(), units.end()};
}

// A length-prefixed string of at most 255 bytes from text.
struct PStr {
    unsigned char bytes[256] = {0};
    PStr() = default;
    explicit PStr(const std::string& text) {
        bytes[0] = static_cast<unsigned char>(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            bytes[1 + i] = static_cast<unsigned char>(text[i]);
    }
    unsigned char* data() { return bytes; }
    const unsigned char* data() const { return bytes; }
    std::string str() const { return std::string(reinterpret_cast<const char*>(bytes + 1), bytes[0]); }
};

// CRC-CCITT, polynomial 0x1021, most significant bit first, one bit at a time.
inline std::uint16_t BitwiseCRC(const std::vector<std::uint8_t>& bytes, std::uint16_t crc = 0) {
    for (std::uint8_t byte : bytes) {
        crc ^= std::uint16_t(byte << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? std::uint16_t((crc << 1) ^ 0x1021) : std::uint16_t(crc << 1);
    }
    return crc;
}

// The mark of a name: "#" and bits 11-0 of the CRC of its big-endian units.
inline std::string ExpectedMark(const std::u16string& name) {
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : name) {
        bytes.push_back(std::uint8_t(unit >> 8));
        bytes.push_back(std::uint8_t(unit));
    }
    static const char kHex[] = "0123456789ABCDEF";
    std::uint16_t crc = BitwiseCRC(bytes);
    return std::string("#") + kHex[(crc >> 8) & 0xF] + kHex[(crc >> 4) & 0xF] + kHex[crc & 0xF];
}
