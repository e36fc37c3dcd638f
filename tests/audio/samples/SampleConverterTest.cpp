/*
 * Checks the converters between seven sample types, which MakeAnyConverter picks from a pair of
 * type codes and FunnelBuffer runs over a buffer. A table of raw bytes pins scaling, truncation,
 * clipping and byte order, and a second test sends values through all 49 pairs. The remaining
 * tests cover codes outside the range and a filter applied between reading and writing.
 */
#include "src/audio/samples/CSampleFunnel.h"
#include "src/audio/samples/CSampleType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<UInt8>;

// Gives the value's bytes in the machine's own order. Packed 24-bit samples are spelled out byte
// by byte instead, because they are big-endian on every machine.
template <typename T> Bytes Host(T value) {
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

Bytes Convert(SInt32 from, SInt32 to, const Bytes& in) {
    auto converter = MakeAnyConverter(from, to, nullptr);
    // The sample count is the input's bytes over the source type's size: 2 bytes of short make one
    // sample, and so 8 bytes of double. Both codes must be valid, since an unknown one has size 0
    // and no converter.
    Bytes out(size_t(CSampleType(to).GetSize()) * (in.size() / CSampleType(from).GetSize()));
    converter->FunnelBuffer(out.data(), in.data(), SInt32(in.size() / CSampleType(from).GetSize()));
    return out;
}

// The codes run from 1 to 7 without a gap, which the pair test relies on when it loops from kChar
// to kDouble.
enum : SInt32 { kChar = 1, kShort, kPacked24, kWide24, kLong, kFloat, kDouble };

struct Case {
    const char* what;
    SInt32 from;
    Bytes in;
    SInt32 to;
    Bytes out;
};

} // namespace

TEST(SampleConverters, ValuesAcrossTypes) {
    // Integers are read by dividing by a power of two and written by multiplying by the type's
    // largest value and truncating toward zero. Short 16384 reads as 0.5, and 0.5 is written as
    // 16383.5 cut to 16383. That is why short to short is not exact: 32767 comes back as 32766.
    const Case cases[] = {
        {"short half to float", kShort, Host<SInt16>(16384), kFloat, Host(0.5f)},
        {"float half to short", kFloat, Host(0.5f), kShort, Host<SInt16>(16383)},
        {"float full to short", kFloat, Host(1.0f), kShort, Host<SInt16>(32767)},
        {"float -full to short", kFloat, Host(-1.0f), kShort, Host<SInt16>(-32767)},
        {"short top to short", kShort, Host<SInt16>(32767), kShort, Host<SInt16>(32766)},
        {"short bottom to short", kShort, Host<SInt16>(-32768), kShort, Host<SInt16>(-32767)},
        {"short zero", kShort, Host<SInt16>(0), kShort, Host<SInt16>(0)},
        {"char bottom to double", kChar, Host<SInt8>(-128), kDouble, Host(-1.0)},
        {"double full to char", kDouble, Host(1.0), kChar, Host<SInt8>(127)},
        {"packed all ones", kPacked24, {0xFF, 0xFF, 0xFF}, kDouble, Host(-std::ldexp(1.0, -23))},
        {"tiny negative truncates", kDouble, Host(-std::ldexp(1.0, -23)), kPacked24, {0, 0, 0}},
        {"packed bottom", kPacked24, {0x80, 0, 0}, kDouble, Host(-1.0)},
        {"packed is big-endian", kShort, Host<SInt16>(0x1234), kPacked24, {0x12, 0x33, 0xFF}},
        {"wide bottom", kWide24, Host<SInt32>(-8388608), kDouble, Host(-1.0)},
        {"long top", kLong, Host<SInt32>(0x7FFFFFFF), kDouble, Host(2147483647.0 / 2147483648.0)},
        {"double full to long", kDouble, Host(1.0), kLong, Host<SInt32>(2147483647)},
        {"double two to long", kDouble, Host(2.0), kLong, Host<SInt32>(2147483647)},
        {"float widened", kFloat, Host(0.1f), kDouble, Host(double(0.1f))},
        {"double rounded", kDouble, Host(0.1), kFloat, Host(0.1f)},
        // Overshoot clips at the type's limits instead of wrapping to the other extreme.
        {"overshoot short", kDouble, Host(1.0001), kShort, Host<SInt16>(32767)},
        {"undershoot short", kDouble, Host(-1.5), kShort, Host<SInt16>(-32768)},
        {"overshoot char", kFloat, Host(3.0f), kChar, Host<SInt8>(127)},
        {"overshoot packed", kDouble, Host(1.0001), kPacked24, {0x7F, 0xFF, 0xFF}},
        {"undershoot wide", kDouble, Host(-2.0), kWide24, Host<SInt32>(-8388608)},
        {"not a number", kDouble, Host(std::nan("")), kShort, Host<SInt16>(0)},
    };
    for (const Case& c : cases) EXPECT_EQ(Convert(c.from, c.to, c.in), c.out) << c.what;
}

// Every ordered pair exists and carries a value through within the coarser
// type's step.
TEST(SampleConverters, EveryPairCarriesValues) {
    const double values[] = {0.5, -0.75, 0.0};
    for (SInt32 from = kChar; from <= kDouble; ++from) {
        for (SInt32 to = kChar; to <= kDouble; ++to) {
            Bytes in(size_t(CSampleType(from).GetSize()) * 3);
            MakeAnyConverter(kDouble, from, nullptr)->FunnelBuffer(in.data(), values, 3);
            std::vector<double> back(3);
            // The temporary returned by Convert lives until the end of this statement, long enough
            // to be read from.
            MakeAnyConverter(to, kDouble, nullptr)->FunnelBuffer(back.data(), Convert(from, to, in).data(), 3);
            // The coarsest path is char to char: 0.5 becomes 63, then 62, and reads back as 62 /
            // 128 = 0.484, just within 2 / 127.
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(back[i], values[i], 2.0 / 127) << from << "->" << to << " " << i;
        }
    }
}

TEST(SampleConverters, CodesOutsideTheFamilyGiveNothing) {
    // 0 and 8 are the neighbours of the valid range on either side.
    for (SInt32 bad : {0, 8, -1}) {
        EXPECT_EQ(MakeAnyConverter(bad, kShort, nullptr), nullptr) << bad;
        EXPECT_EQ(MakeAnyConverter(kShort, bad, nullptr), nullptr) << bad;
    }
    EXPECT_EQ(CSampleType(8).GetSize(), 0);
}

TEST(SampleConverters, FilterSeesEveryDoubleValue) {
    struct Halve : CSampleFunnel::Filter {
        double Map(double value) const override { return value / 2; }
    };
    auto converter = MakeAnyConverter(kShort, kShort, TRackPtr<CSampleFunnel::Filter>(new Halve));
    const SInt16 in[] = {16384, -16384, 0};
    SInt16 out[3];
    converter->FunnelBuffer(out, in, 3);
    // 16384 reads as 0.5, the filter makes it 0.25, and 0.25 * 32767 = 8191.75 is cut to 8191.
    EXPECT_EQ(out[0], 8191);
    EXPECT_EQ(out[1], -8191);
    EXPECT_EQ(out[2], 0);
}
