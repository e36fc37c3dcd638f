/*
 * Checks in-place sector scrambling against known bytes, then that a second pass over two sectors
 * restores them.
 */
#include "src/contents/ScrambleBlock.h"

#include <gtest/gtest.h>

#include <vector>

// The sequence of ECMA-130, as published: its first and last bytes.
TEST(Scrambler, ZeroSectorShowsTheSequenceAndTwiceRestores) {
    std::vector<char> sector(2352, 0);
    // Scrambling is an XOR, so a zero sector comes out as the sequence itself.
    ScrambleBlock(sector.data());
    const unsigned char head[] = {0x01, 0x80, 0x00, 0x60, 0x00, 0x28, 0x00, 0x1E, 0x80, 0x08, 0x60, 0x06};
    const unsigned char tail[] = {0x72, 0xDD, 0xE5, 0x99};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sector[i], 0) << i;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ((unsigned char)sector[12 + i], head[i]) << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((unsigned char)sector[2348 + i], tail[i]) << i;

    std::vector<char> data(2 * 2352);
    // The pattern repeats every 256 bytes, so the two sectors differ: the first starts with 3, the
    // second with 83.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + 3);
    std::vector<char> copy = data;
    ScrambleBlocks(data.data(), 2);
    EXPECT_NE(data, copy);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 12, copy.begin()));
    ScrambleBlocks(data.data(), 2);
    EXPECT_EQ(data, copy);
}
