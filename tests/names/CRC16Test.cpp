/*
 * Checks CRC16 against a known answer, against the bit-by-bit BitwiseCRC on pseudo-random bytes,
 * and against itself when one buffer is fed in two parts.
 */
#include "src/foundation/text/CRC16.h"
#include "NameTestSupport.h"

#include <gtest/gtest.h>

#include <random>

TEST(CRC16, MatchesThePublishedCheckValue) {
    const char text[] = "123456789";
    EXPECT_EQ(CRC16(text, 9, 0), 0x31C3);
}

TEST(CRC16, EmptyOrNegativeLengthGivesTheStart) {
    const char byte = 'x';
    EXPECT_EQ(CRC16(&byte, 0, 0x1234), 0x1234);
    EXPECT_EQ(CRC16(&byte, -5, 0xBEEF), 0xBEEF);
}

// Every length from 0 to 40 exercises the four-byte rounds and each tail.
TEST(CRC16, AgreesWithABitwiseCRCForEveryTailLength) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (long length = 0; length <= 40; ++length) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& b : bytes)
            b = std::uint8_t(random());
        for (std::uint16_t start : {std::uint16_t(0), std::uint16_t(0xFFFF), std::uint16_t(0x8005)})
            EXPECT_EQ(CRC16(bytes.data(), length, start), BitwiseCRC(bytes, start))
                << "length " << length << " start " << start;
    }
}

TEST(CRC16, ContinuesFromAnEarlierResult) {
    std::vector<std::uint8_t> bytes(37);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7 + 3);
    // The third argument carries the running value: 13 bytes from 0, then the other 24 from that
    // result, must equal all 37 in one call.
    unsigned short first = CRC16(bytes.data(), 13, 0);
    EXPECT_EQ(CRC16(bytes.data() + 13, 24, first), CRC16(bytes.data(), 37, 0));
}
