#include "base/FixMath.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    Fixed (*op)(Fixed, Fixed);
    SInt32 a, b, expected;
};

// Fixed is 16.16, Fract 2.30; results round to nearest and saturate.
const Case kCases[] = {
    {"1.5 * 2", FixMul, 0x00018000, 0x00020000, 0x00030000},
    {"-1.5 * 2", FixMul, -0x00018000, 0x00020000, -0x00030000},
    {"integer 3 * 0.5 rounds 1.5 up", FixMul, 3, 0x00008000, 2},
    {"overflow saturates high", FixMul, 0x7FFF0000, 0x00020000, 0x7FFFFFFF},
    {"overflow saturates low", FixMul, 0x7FFF0000, -0x00020000, SInt32(0x80000000)},
    {"1 / 3", FixDiv, 1, 3, 0x5555},
    {"2 / 3 rounds", FixDiv, 2, 3, 0xAAAB},
    {"23169 / 10", FixDiv, 23169, 10, 151840358},
    {"-6 / 4", FixDiv, -6, 4, -0x00018000},
    {"by zero, positive", FixDiv, 1, 0, 0x7FFFFFFF},
    {"by zero, negative", FixDiv, -1, 0, SInt32(0x80000000)},
    {"quotient too large", FixDiv, 0x7FFFFFFF, 1, 0x7FFFFFFF},
    {"1 * 0.5 in Fract", FracMul, 0x40000000, 0x20000000, 0x20000000},
    {"integer times a Fract", FracMul, 32767, 759224962, 23169},
    {"-32768 times 1", FracMul, -32768, 0x40000000, -32768},
    {"1 / 2 in Fract", FracDiv, 1, 2, 0x20000000},
    {"23169 / 32767", FracDiv, 23169, 32767, 759224962},
    {"2 / 1 is past the largest Fract", FracDiv, 2, 1, 0x7FFFFFFF},
    {"Fract by zero", FracDiv, -5, 0, SInt32(0x80000000)},
};

} // namespace

TEST(FixMath, ClassicResults) {
    for (const Case& c : kCases) EXPECT_EQ(c.op(c.a, c.b), c.expected) << c.what;
}
