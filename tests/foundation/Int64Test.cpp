/*
 * Exercises a 64-bit integer that is seen both as one value and as a signed high word with an
 * unsigned low word. The cases take numbers through construction, where the source type decides
 * how the high word is filled, then through carries, wrapping, division and ordering. Expected
 * results match two's-complement arithmetic, and a zero divisor throws an LException.
 */
#include "src/foundation/core/Int64.h"
#include "src/foundation/core/LException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(Int64, ConstructionExtendsBySignedness) {
    Int64 minusOne(short(-1));
    EXPECT_EQ(minusOne.Hi32(), -1);
    EXPECT_EQ(minusOne.Lo32(), 0xFFFFFFFFu);

    Int64 allLow(4294967295UL);
    EXPECT_EQ(allLow.Hi32(), 0);
    EXPECT_EQ(allLow.Lo32(), 0xFFFFFFFFu);

    Int64 fromUnsigned32(UInt32(0x80000000u));
    EXPECT_EQ(fromUnsigned32.Hi32(), 0);

    Int64 fromInt(int(-2));
    EXPECT_EQ(fromInt.Hi32(), -1);
    EXPECT_EQ(fromInt.Lo32(), 0xFFFFFFFEu);

    Int64 fromUnsigned64(0xFFFFFFFFFFFFFFFFULL);
    EXPECT_EQ(fromUnsigned64, Int64(-1LL));
    EXPECT_EQ(Int64().Value(), 0);
}

TEST(Int64, CarryAndBorrowCrossTheWords) {
    Int64 sum = Int64(0xFFFFFFFFLL) + Int64(1);
    EXPECT_EQ(sum.Hi32(), 1);
    EXPECT_EQ(sum.Lo32(), 0u);

    Int64 difference = Int64(0x100000000LL) - Int64(1);
    EXPECT_EQ(difference.Hi32(), 0);
    EXPECT_EQ(difference.Lo32(), 0xFFFFFFFFu);

    Int64 accumulated(5);
    // 5 + 0xFFFFFFFF carries to 0x100000004, and taking 4 off again leaves 0x100000000, whose low
    // word is 0.
    accumulated += Int64(0xFFFFFFFFLL);
    accumulated -= Int64(4);
    EXPECT_EQ(accumulated.Value(), 0x100000000LL);
}

TEST(Int64, ArithmeticWrapsModulo2To64) {
    const std::int64_t max = std::numeric_limits<std::int64_t>::max();
    const std::int64_t min = std::numeric_limits<std::int64_t>::min();
    EXPECT_EQ((Int64(max) + Int64(1)).Value(), min);
    EXPECT_EQ((Int64(min) - Int64(1)).Value(), max);
    // The full product is 2^64 + 2 * 2^32 + 1; the top term falls away and leaves 0x200000001.
    EXPECT_EQ((Int64(0x100000001LL) * Int64(0x100000001LL)).Value(), 0x200000001LL);
    // Negating the smallest value overflows, which C++ leaves undefined for a built-in signed
    // division, so this pair needs a defined result: the value itself, with remainder 0.
    EXPECT_EQ((Int64(min) / Int64(-1)).Value(), min);
    EXPECT_EQ((Int64(min) % Int64(-1)).Value(), 0);
}

TEST(Int64, DivisionTruncatesTowardZero) {
    struct Case {
        long long a, b, quotient, remainder;
    };
    // The remainder takes the sign of the dividend, so that quotient * b + remainder gives a back:
    // -3 * 2 + -1 is -7.
    const Case cases[] = {
        {-7, 2, -3, -1}, {7, -2, -3, 1}, {-7, -2, 3, -1}, {7, 2, 3, 1}, {0x500000000LL, 0x100000000LL, 5, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ((Int64(c.a) / Int64(c.b)).Value(), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ((Int64(c.a) % Int64(c.b)).Value(), c.remainder) << c.a << " % " << c.b;
    }
}

TEST(Int64, ZeroDivisorRaisesParamErr) {
    try {
        Int64 q = Int64(1) / Int64(0);
        FAIL() << "no exception, got " << q.Value();
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    EXPECT_THROW(Int64(1) % Int64(0), LException);
}

TEST(Int64, OrderComparesHighWordSignedThenLowWordUnsigned) {
    Int64 negativeHigh = Int64(-1LL << 32) + Int64(0xFFFFFFFFLL); // high -1, low all ones
    Int64 zeroHigh(0);                                            // high 0, low 0
    EXPECT_EQ(negativeHigh.Hi32(), -1);
    EXPECT_LT(negativeHigh, zeroHigh);
    EXPECT_TRUE(negativeHigh <= zeroHigh);
    EXPECT_FALSE(negativeHigh > zeroHigh);
    EXPECT_TRUE(negativeHigh != zeroHigh);

    // Same high word: the low words compare without sign.
    EXPECT_GT(Int64(0x80000000LL), Int64(0x7FFFFFFFLL));
    EXPECT_EQ(Int64(42), Int64(42L));
}

} // namespace
