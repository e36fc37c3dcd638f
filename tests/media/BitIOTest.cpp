/*
 * Pins down the behaviour of a bit reader and writer that works directly on a caller's memory,
 * most significant bit first. Its position is a byte index plus a bit index, and reads, writes and
 * searches all start from it and move it on. It may pass the end of the block: reads there give
 * zeros and writes are dropped. The tests therefore check the position after a call as well as the
 * value. Each table case builds a new BitIO, so no position carries over from one case to the
 * next.
 */
#include "src/media/streams/BitIO.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

TEST(BitIOTest, ReadsFieldsAcrossByteEnds) {
    struct Case {
        const char* name;
        Bytes data;
        unsigned startBit;
        unsigned char bits;
        unsigned long expected;
        unsigned long endByte, endBit;
    };
    // Results are right-aligned. In the nibble case, reading 8 bits from bit 4 of 0A B0 joins A
    // and B to 0xAB and stops at byte 1, bit 4. Past the end, four ones followed by eight zeros
    // make 0xF00, and the position still advances by the full 12 bits.
    const Case cases[] = {
        {"one bit", {0x80}, 0, 1, 1, 0, 1},
        {"nothing", {0xFF}, 3, 0, 0, 0, 3},
        {"nibble over a byte end", {0x0A, 0xB0}, 4, 8, 0xAB, 1, 4},
        {"32 bits aligned", {0x12, 0x34, 0x56, 0x78}, 0, 32, 0x12345678, 4, 0},
        {"32 bits at bit 7", {0x01, 0xFF, 0xFF, 0xFF, 0xFE}, 7, 32, 0xFFFFFFFF, 4, 7},
        {"33-bit request reads 32", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 33, 0xFFFFFFFF, 4, 0},
        {"past the end reads zeros", {0xFF}, 4, 12, 0xF00, 2, 0},
        {"wholly past the end", {}, 0, 16, 0, 2, 0},
    };
    for (const Case& c : cases) {
        Bytes data = c.data;
        BitIO io(data.data(), data.size());
        io.SkipBits(static_cast<unsigned char>(c.startBit));
        // NextBits only peeks: GetBits must return the same value right after it, and the end
        // position counts the width once.
        EXPECT_EQ(io.NextBits(c.bits), c.expected) << c.name;
        EXPECT_EQ(io.GetBits(c.bits), c.expected) << c.name;
        EXPECT_EQ(io.GetBytePosition(), c.endByte) << c.name;
        EXPECT_EQ(io.GetBitPosition(), c.endBit) << c.name;
    }
}

TEST(BitIOTest, WholeValuesKeepTheBitPosition) {
    Bytes data = {0xAB, 0xCD, 0xEF};
    BitIO io(data.data(), data.size());
    io.SetBitPosition(4);
    // Starting at the low half of 0xAB, the 16 bits are B, C, D, E. The byte index moves on by two
    // and the bit index stays at 4.
    EXPECT_EQ(io.GetUInt16(), 0xBCDE);
    EXPECT_EQ(io.GetBitPosition(), 4u);
    EXPECT_EQ(io.GetBytePosition(), 2u);

    // Values are stored high byte first; 3F 80 00 00 is 1.0 as an IEEE single.
    Bytes more = {1, 2, 3, 4, 5, 6, 7, 8, 0x3F, 0x80, 0, 0};
    BitIO in(more.data(), more.size());
    EXPECT_EQ(in.GetUInt64(), 0x0102030405060708ull);
    EXPECT_EQ(in.GetFloat(), 1.0f);
    in.SetBytePosition(1);
    EXPECT_EQ(in.GetUInt24(), 0x020304u);
    EXPECT_EQ(in.GetByte(), 5);
}

TEST(BitIOTest, WritesKeepNeighbouringBits) {
    Bytes data(4, 0);
    BitIO io(data.data(), data.size());
    // 101 followed by 10001 fills the first byte: 10110001 is 0xB1.
    io.PutBits(3, 5);
    io.PutBits(5, 0x11);
    EXPECT_EQ(data[0], 0xB1);
    EXPECT_EQ(io.GetBytePosition(), 1u);
    EXPECT_EQ(io.GetBitPosition(), 0u);
    io.PutUInt24(0x123456);
    EXPECT_EQ(data, (Bytes{0xB1, 0x12, 0x34, 0x56}));

    Bytes ones(3, 0xFF);
    BitIO mask(ones.data(), ones.size());
    mask.SkipBits(3);
    // Bits 3 to 12 are cleared. The first byte keeps its top three bits (0xE0) and the second its
    // low three (0x07).
    mask.PutBits(10, 0);
    EXPECT_EQ(ones, (Bytes{0xE0, 0x07, 0xFF}));

    Bytes zeros(3, 0);
    BitIO bytes(zeros.data(), zeros.size());
    bytes.SetBitPosition(4);
    const unsigned char pair[] = {0xFF, 0x00};
    bytes.PutBytes(pair, 2);
    EXPECT_EQ(zeros, (Bytes{0x0F, 0xF0, 0x00}));
    EXPECT_EQ(bytes.GetBytePosition(), 2u);
    EXPECT_EQ(bytes.GetBitPosition(), 4u);
}

TEST(BitIOTest, RoundTripsValuesOfEveryWidthAtEveryBitOffset) {
    for (unsigned offset = 0; offset < 8; ++offset)
        for (unsigned char width = 1; width <= 32; ++width) {
            Bytes data(8, 0xA5);
            // Width 32 has its own mask, because shifting a 32-bit unsigned long by 32 is
            // undefined.
            unsigned long value = 0x9E3779B9ul & (width == 32 ? 0xFFFFFFFFul : (1ul << width) - 1);
            BitIO out(data.data(), data.size());
            out.SkipBits(static_cast<unsigned char>(offset));
            out.PutBits(width, value);
            BitIO in(data.data(), data.size());
            // The bits before the field must be untouched. The shift binds tighter than the mask:
            // at offset 3, 0xA5 >> 5 gives 5, the top three bits. At offset 0 both sides are 0.
            EXPECT_EQ(in.GetBits(static_cast<unsigned char>(offset)), 0xA5ul >> (8 - offset) & ((1ul << offset) - 1));
            EXPECT_EQ(in.GetBits(width), value) << int(width) << " at " << offset;
            unsigned end = offset + width;
            // The bits after the field still hold the old pattern.
            unsigned long rest = in.GetBits(static_cast<unsigned char>(64 - end > 32 ? 32 : 64 - end));
            Bytes original(8, 0xA5);
            BitIO ref(original.data(), original.size());
            // A second reader over the untouched pattern skips to the same bit, so both reads
            // cover the same range. One read takes at most 32 bits, hence the cap; at the largest
            // end, 39, only 25 bits are left.
            ref.SkipBits(static_cast<unsigned char>(end));
            EXPECT_EQ(rest, ref.GetBits(static_cast<unsigned char>(64 - end > 32 ? 32 : 64 - end)));
        }
}

TEST(BitIOTest, WritesPastTheEndAreDropped) {
    Bytes data(3, 0);
    // BitIO is told of two bytes out of three, so the third acts as a guard against writes beyond
    // the size given.
    BitIO io(data.data(), 2);
    io.SetBytePosition(1);
    io.PutUInt32(0xFFFFFFFF);
    EXPECT_EQ(data, (Bytes{0, 0xFF, 0}));
    // Only one of the four bytes was stored, yet the position moves by all four, from 1 to 5.
    EXPECT_EQ(io.GetBytePosition(), 5u);
    io.SetBytePosition(1);
    io.ClearBytes(10);
    EXPECT_EQ(data, (Bytes{0, 0, 0}));
}

TEST(BitIOTest, AlignsAndClears) {
    Bytes data(20, 0xFF);
    BitIO io(data.data(), data.size());
    // The byte position has to be set before the bit position, since setting the byte also returns
    // the bit index to 0.
    io.SetBytePosition(13);
    io.SetBitPosition(3);
    // From byte 13, bit 3, the next multiple of 4 is 16. With 1 as second argument the skipped
    // bits are zeroed, so byte 13 keeps only its top three bits, 0xE0. With 0, as below, the
    // position moves and the memory stays as it was.
    io.AlignToBytes(4, 1);
    EXPECT_EQ(io.GetBytePosition(), 16u);
    EXPECT_EQ(io.GetBitPosition(), 0u);
    EXPECT_EQ(data[12], 0xFF);
    EXPECT_EQ(data[13], 0xE0);
    EXPECT_EQ(data[14], 0);
    EXPECT_EQ(data[15], 0);
    EXPECT_EQ(data[16], 0xFF);

    Bytes kept(20, 0xFF);
    BitIO jump(kept.data(), kept.size());
    jump.SetBytePosition(13);
    jump.SetBitPosition(3);
    jump.AlignToBytes(4, 0);
    EXPECT_EQ(jump.GetBytePosition(), 16u);
    EXPECT_EQ(kept, Bytes(20, 0xFF));

    // Already on a byte boundary, so nothing is moved or cleared.
    jump.Align(1);
    EXPECT_EQ(jump.GetBytePosition(), 16u);
    EXPECT_EQ(kept, Bytes(20, 0xFF));
}

TEST(BitIOTest, ForwardSearches) {
    Bytes data = {0, 0, 0, 1, 0xBA, 7, 0, 0, 1, 0xB3};
    struct Case {
        const char* name;
        unsigned long start;
        long end;
        int kind; // 0 ScanLong, 1 Scan24, 2 ScanByte, 3 ScanBytes(2)
        unsigned long value;
        bool found;
        unsigned long position;
    };
    // The end limits where a match may start, not where its bytes may lie: with end 7 the code at
    // 6 to 9 is found, with end 6 it is not. A failed search stops at the end, even one beyond the
    // block, but never moves back from a start already past it.
    const Case cases[] = {
        {"pack start", 0, 10, 0, 0x000001BA, true, 1},
        {"sequence header", 2, 10, 0, 0x000001B3, true, 6},
        {"match starting at end - 1 is found", 0, 7, 0, 0x000001B3, true, 6},
        {"not before end", 0, 6, 0, 0x000001B3, false, 6},
        {"at end already", 6, 6, 0, 0x000001B3, false, 6},
        {"beyond end already", 8, 6, 0, 0x000001B3, false, 8},
        {"prefix", 2, 10, 1, 1, true, 6},
        {"one byte", 0, 10, 2, 7, true, 5},
        {"missing byte runs to end", 0, 10, 2, 9, false, 10},
        {"two bytes", 0, 10, 3, 0x01B3, true, 8},
        {"end past the block", 7, 1000, 0, 0x000001BA, false, 1000},
    };
    for (const Case& c : cases) {
        BitIO io(data.data(), data.size());
        io.SetBytePosition(c.start);
        // An odd bit position shows that searches work on whole bytes: the bit index is 0
        // afterwards, even when there was nothing to search.
        io.SetBitPosition(5);
        bool found = false;
        switch (c.kind) {
        case 0: found = io.ScanLong(c.value, c.end); break;
        case 1: found = io.Scan24(c.value, c.end); break;
        case 2: found = io.ScanByte(static_cast<unsigned char>(c.value), c.end); break;
        default: found = io.ScanBytes(static_cast<unsigned char>(c.value >> 8), static_cast<unsigned char>(c.value), c.end);
        }
        EXPECT_EQ(found, c.found) << c.name;
        EXPECT_EQ(io.GetBytePosition(), c.position) << c.name;
        EXPECT_EQ(io.GetBitPosition(), 0u) << c.name;
    }
}

TEST(BitIOTest, BackwardSearches) {
    Bytes data(120, 0xFF);
    data[40] = 0;
    data[41] = 0;
    data[42] = 1;
    data[43] = 0xB3;
    struct Case {
        const char* name;
        unsigned long start;
        long stop;
        bool found;
        unsigned long position;
    };
    // The search goes down from the start, which is itself tested, to the stop, also included.
    // Without a match it rests on the stop, so stop 41 just misses the prefix at 40. A stop above
    // the start leaves the position alone.
    const Case cases[] = {
        {"finds the prefix below", 100, 0, true, 40},
        {"at the start itself", 40, 0, true, 40},
        {"stop above the match", 100, 41, false, 41},
        {"stop equal to the position and matching", 40, 40, true, 40},
        {"stop above the position", 30, 50, false, 30},
        {"negative stop counts as zero", 39, -5, false, 0},
    };
    for (const Case& c : cases) {
        BitIO io(data.data(), data.size());
        io.SetBytePosition(c.start);
        EXPECT_EQ(io.Scan24Reverse(1, c.stop), c.found) << c.name;
        EXPECT_EQ(io.GetBytePosition(), c.position) << c.name;
    }
    BitIO io(data.data(), data.size());
    io.SetBytePosition(100);
    EXPECT_TRUE(io.ScanLongReverse(0x000001B3, 0));
    EXPECT_EQ(io.GetBytePosition(), 40u);
    io.SetBytePosition(100);
    EXPECT_FALSE(io.ScanLongReverse(0x000001BA, 0));
    EXPECT_EQ(io.GetBytePosition(), 0u);
}

TEST(BitIOTest, UnalignedByteStrings) {
    Bytes data = {0x12, 0x34, 0x56, 0x78};
    BitIO io(data.data(), data.size());
    io.SetBitPosition(4);
    unsigned char out[3] = {};
    // Each output byte joins the low half of one byte to the high half of the next: 2 and 3 make
    // 0x23.
    EXPECT_EQ(io.GetBytes(out, 3), 3u);
    EXPECT_EQ(out[0], 0x23);
    EXPECT_EQ(out[1], 0x45);
    EXPECT_EQ(out[2], 0x67);
    // This also drops the bit offset of 4; otherwise the first byte read would be 0x67 and not
    // 0x56.
    io.SetBytePosition(2);
    // The nines show that bytes past the end are written as zeros, not left as they were.
    unsigned char tail[4] = {9, 9, 9, 9};
    io.GetBytes(tail, 4);
    EXPECT_EQ(Bytes(tail, tail + 4), (Bytes{0x56, 0x78, 0, 0}));
}

} // namespace
