// Image checksums: known values, pieces against the whole, runs of one byte
// against the same bytes fed, and the printed block checksum.
#include "base/Endian.h"
#include "src/images/checksums/CCRC32Checksum.h"
#include "src/images/checksums/UHDIChecksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A checksum goes through Init, any number of Update calls and Finalize, with its state kept in
// one HDIChecksumStruct. Most tests reach the same bytes by two routes and compare the structs
// with Same, taking Whole's single Update as the reference. This generator supplies repeatable
// bytes for that; it takes bits 16 to 23 of each state because the low bits of such a generator
// repeat after short periods.
std::vector<UInt8> Pattern(size_t length) {
    std::vector<UInt8> bytes(length);
    UInt32 x = 12345;
    for (auto& b : bytes) {
        x = x * 1103515245 + 12345;
        b = UInt8(x >> 16);
    }
    return bytes;
}

HDIChecksumStruct Whole(unsigned long kind, const std::vector<UInt8>& bytes) {
    HDIChecksumStruct sum;
    UHDIChecksum::Init(sum, kind);
    UHDIChecksum::Update(sum, bytes.data(), bytes.size());
    UHDIChecksum::Finalize(sum);
    return sum;
}

// The whole data array is compared, not just the bits in use, so working state left behind by
// Finalize would count as a difference.
bool Same(const HDIChecksumStruct& a, const HDIChecksumStruct& b) {
    return a.type == b.type && a.bitCount == b.bitCount && std::memcmp(a.data, b.data, sizeof a.data) == 0;
}

TEST(ChecksumTest, KnownValues) {
    const std::vector<UInt8> abc = {'a', 'b', 'c'};
    HDIChecksumStruct crc = Whole(kHDIChecksumCRC32, abc);
    EXPECT_EQ(crc.bitCount, 32u);
    EXPECT_EQ(ReadBE32(crc.data), 0x352441C2u);

    HDIChecksumStruct md5 = Whole(kHDIChecksumMD5, abc);
    const UInt8 expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(md5.bitCount, 128u);
    EXPECT_EQ(std::memcmp(md5.data, expected, 16), 0);
    for (size_t i = 16; i < sizeof md5.data; ++i)
        ASSERT_EQ(md5.data[i], 0) << "the working state is cleared";

    // Disk Copy 4.2: 0x6162 added and rotated; the odd 'c' is not summed.
    HDIChecksumStruct dc42 = Whole(kHDIChecksumDC42, abc);
    // The sum 0x6162 rotated right by one bit is 0x30B1; its low bit is 0, so nothing wraps to the
    // top.
    EXPECT_EQ(ReadBE32(dc42.data), 0x000030B1u);
}

TEST(ChecksumTest, Crc28TableUsesTheUnreflectedWordShiftedRight) {
    // Entry 1 of the table is the polynomial word shifted by 8 rounds from 1.
    UInt32 x = 1;
    for (int i = 0; i < 8; ++i)
        x = (x & 1) ? (x >> 1) ^ 0x04C11DB7 : x >> 1;
    const UInt8 byte = 0xFE;  // (0xFFFFFFFF ^ 0xFE) & 0xFF selects entry 1
    unsigned long expected = (0xFFFFFFFFul >> 8) ^ x;
    HDIChecksumStruct sum;
    UHDIChecksum::Init(sum, kHDIChecksumCRC28);
    UHDIChecksum::Update(sum, &byte, 1);
    // The value is read without Finalize, so this checks the running register just after one table
    // step.
    EXPECT_EQ(ReadBE32(sum.data), expected);
}

TEST(ChecksumTest, PiecesEqualTheWhole) {
    // DC42 is left out because it sums 16-bit words and drops an odd byte at the end of an update:
    // the first piece, one byte long, would be lost.
    for (unsigned long kind : {kHDIChecksumCRC28, kHDIChecksumCRC32, kHDIChecksumMD5}) {
        for (size_t length : {size_t(1), size_t(7), size_t(65537)}) {
            std::vector<UInt8> bytes = Pattern(length);
            HDIChecksumStruct pieces;
            UHDIChecksum::Init(pieces, kind);
            size_t at = 0, step = 1;
            while (at < length) {
                size_t n = std::min(step, length - at);
                UHDIChecksum::Update(pieces, bytes.data() + at, n);
                at += n;
                // Pieces grow as 1, 4, 13, 40 and so on, so they fall across MD5's 64-byte blocks.
                // For 7 bytes they are 1, 4 and the remaining 2.
                step = step * 3 + 1;
            }
            UHDIChecksum::Finalize(pieces);
            EXPECT_TRUE(Same(pieces, Whole(kind, bytes))) << "kind " << kind << ", " << length << " bytes";
        }
    }
}

TEST(ChecksumTest, ARunOfOneValueEqualsTheBytes) {
    for (unsigned long kind : {kHDIChecksumCRC28, kHDIChecksumCRC32, kHDIChecksumDC42, kHDIChecksumMD5}) {
        for (UInt8 value : {UInt8(0), UInt8(0xA5)}) {
            // Two full stretches of 64K and seven bytes more, so a run handled in large chunks
            // must also get its remainder right. The odd length makes DC42 drop the last byte on
            // both routes.
            const size_t length = 0x10000 * 2 + 7;
            HDIChecksumStruct run;
            UHDIChecksum::Init(run, kind);
            UHDIChecksum::UpdateWithConstant(run, value, length);
            UHDIChecksum::Finalize(run);
            EXPECT_TRUE(Same(run, Whole(kind, std::vector<UInt8>(length, value)))) << "kind " << kind;
        }
    }
}

TEST(ChecksumTest, EmptyUpdatesAndUnknownKinds) {
    HDIChecksumStruct sum, before;
    UHDIChecksum::Init(sum, kHDIChecksumDC42);
    before = sum;
    UHDIChecksum::Update(sum, "x", 0);
    EXPECT_TRUE(Same(sum, before));
    UHDIChecksum::Update(sum, "x", 1);
    EXPECT_TRUE(Same(sum, before)) << "a single byte is no word";

    // No checksum has kind 5. All three calls must accept it and leave the struct equal to a
    // default one, type included.
    UHDIChecksum::Init(sum, 5);
    UHDIChecksum::Update(sum, "abc", 3);
    UHDIChecksum::Finalize(sum);
    EXPECT_TRUE(Same(sum, HDIChecksumStruct()));
}

TEST(ChecksumTest, BlockChecksumPrintsCountAndValue) {
    CCRC32Checksum check(4);
    char blocks[40];
    std::memset(blocks, 0, sizeof blocks);
    std::memcpy(blocks, "abc", 3);
    check.ChecksumBytes(blocks, 3);
    EXPECT_EQ(check.GetChecksum(), 0x352441C2ul);
    // Ten blocks of the 4 bytes given to the constructor are the whole 40-byte buffer. The printed
    // count is 10, so the three bytes fed before through ChecksumBytes add nothing to it.
    check.ChecksumBlocks(blocks, 10);
    unsigned char text[64];
    check.GetChecksumString(text);
    char expected[32];
    std::snprintf(expected, sizeof expected, "10-%.8lX", check.GetChecksum());
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), expected);

    HDIChecksumStruct sum;
    check.GetHDIChecksum(sum);
    EXPECT_EQ(sum.type, kHDIChecksumCRC32);
    EXPECT_EQ(ReadBE32(sum.data), UInt32(check.GetChecksum()));

    CChecksum none(512);
    // The base class has no checksum of its own to report. Since sum still holds the CRC from
    // above, this also shows that the old contents are replaced.
    none.GetHDIChecksum(sum);
    EXPECT_TRUE(Same(sum, HDIChecksumStruct()));
}

} // namespace
