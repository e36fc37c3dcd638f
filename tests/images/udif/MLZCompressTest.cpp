// The ADC compressor: token boundaries, overlapping runs, the short form's
// reach, independent 64 KB blocks, the capacity limit and round trips.
#include "ADCSupport.h"

#include "base/MacErrors.h"
#include "src/images/formats/MLZCompress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

// A linear congruential generator: each step gives the top byte of the new 32-bit state. The same
// seed always yields the same bytes, so the sizes the tests compare do not vary from run to run.
std::vector<uint8_t> Noise(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    for (auto& b : bytes) {
        seed = seed * 1664525 + 1013904223;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

// Bytes in which no three bytes repeat (checked), from a fixed seed.
std::vector<uint8_t> NoRepeats(size_t length) {
    // Seeds are tried from 1 upwards until a buffer passes, and nothing else ends the loop. The
    // length must therefore stay small enough for some seed to succeed. Lengths below three have
    // no triple to check and pass at once.
    for (uint32_t seed = 1;; ++seed) {
        std::vector<uint8_t> bytes = Noise(length, seed);
        std::set<uint32_t> seen;
        bool unique = true;
        for (size_t i = 0; i + 2 < length && unique; ++i)
            unique = seen.insert((uint32_t(bytes[i]) << 16) | (bytes[i + 1] << 8) | bytes[i + 2]).second;
        if (unique) return bytes;
    }
}

struct Result {
    OSErr err;
    std::vector<uint8_t> out;
};

// The input is copied into a block with two spare bytes, as the image writer
// gives it; they hold junk so that a read past the input would show.
Result Compress(const std::vector<uint8_t>& in, long capacity = -1) {
    std::vector<uint8_t> input(in);
    input.push_back(0xEE);
    input.push_back(0xEE);
    // The default leaves ample room for literals and their token bytes: 129 input bytes get a
    // capacity of 274, while the literal form needs 131.
    if (capacity < 0) capacity = long(in.size()) * 2 + 16;
    std::vector<uint8_t> out(size_t(capacity) + 1);
    // The length goes in as the capacity and comes back as the count of bytes written, which then
    // trims the buffer, after an error too.
    long length = capacity;
    OSErr err = MLZCompressData(input.data(), long(in.size()), out.data(), &length);
    out.resize(size_t(length));
    return {err, out};
}

// A failed ASSERT here leaves only this helper; the calling test carries on with its next input.
void ExpectRoundTrip(const std::vector<uint8_t>& in) {
    Result r = Compress(in);
    ASSERT_EQ(r.err, noErr);
    std::vector<uint8_t> back;
    ASSERT_TRUE(DecodeADC(r.out, back));
    EXPECT_EQ(back, in);
}

TEST(MLZCompressTest, LiteralRunsStopAt128) {
    EXPECT_EQ(Compress({}).out.size(), 0u);
    EXPECT_EQ(Compress({}).err, noErr);

    Result r128 = Compress(NoRepeats(128));
    auto tokens = ADCTokens(r128.out);
    ASSERT_EQ(tokens.size(), 1u);
    // One token byte and 128 literals. One more literal needs a second token, hence 129 + 2 below.
    EXPECT_EQ(r128.out.size(), 129u);

    Result r129 = Compress(NoRepeats(129));
    EXPECT_EQ(r129.out.size(), 129u + 2u);
    tokens = ADCTokens(r129.out);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].length, 128u);
    EXPECT_EQ(tokens[1].length, 1u);
}

TEST(MLZCompressTest, ARunOfOneByteUsesDistanceThree) {
    std::vector<uint8_t> run(500, 'z');
    Result r = Compress(run);
    auto tokens = ADCTokens(r.out);
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].kind, 'L');
    // Copies reach back at least three bytes here, so three literals must come first. The copy
    // after them starts at index 3 and overlaps its own output, reading bytes it has just written.
    EXPECT_EQ(tokens[0].length, 3u);
    for (size_t i = 1; i < tokens.size(); ++i) {
        EXPECT_NE(tokens[i].kind, 'L');
        EXPECT_EQ(tokens[i].distance, 3u);
    }
    ExpectRoundTrip(run);
}

TEST(MLZCompressTest, ThreeByteRepeatsBeyondTheShortReachStayLiterals) {
    std::vector<uint8_t> near = NoRepeats(1200), far = NoRepeats(1200);
    const uint8_t triple[3] = {0xF1, 0xF2, 0xF3};
    // Both buffers start out equal and get the triple at index 10. Only the second copy differs,
    // at 1034 or 1035.
    std::memcpy(&near[10], triple, 3);
    std::memcpy(&near[10 + 1024], triple, 3);   // distance 1024: short form
    std::memcpy(&far[10], triple, 3);
    std::memcpy(&far[10 + 1025], triple, 3);    // distance 1025: too far for 3 bytes
    auto matches = [](const std::vector<uint8_t>& in) {
        size_t n = 0;
        for (auto& t : ADCTokens(Compress(in).out)) n += t.kind != 'L';
        return n;
    };
    EXPECT_EQ(matches(far), 0u);
    ExpectRoundTrip(far);
    ExpectRoundTrip(near);
}

TEST(MLZCompressTest, BlocksOf64KAreIndependent) {
    std::vector<uint8_t> half = Noise(0x10000, 7);
    std::vector<uint8_t> twice(half);
    twice.insert(twice.end(), half.begin(), half.end());
    Result one = Compress(half), two = Compress(twice);
    ASSERT_EQ(one.err, noErr);
    ASSERT_EQ(two.err, noErr);
    // Had the second half been matched against the first, the output would be much shorter than
    // twice the single block.
    EXPECT_EQ(two.out.size(), one.out.size() * 2) << "the repeat finds nothing in the first block";
    ExpectRoundTrip(twice);
}

TEST(MLZCompressTest, CapacityOverflowGivesMinus41) {
    std::vector<uint8_t> noise = Noise(3000, 1);
    // As pure literals, 3000 bytes take 24 token bytes as well, 3024 in all, which cannot fit in
    // 2970.
    Result r = Compress(noise, 2970);  // the 1 % rule of the image writer
    EXPECT_EQ(r.err, mFulErr);
    EXPECT_LE(r.out.size(), 2970u);
}

TEST(MLZCompressTest, RoundTrips) {
    std::vector<uint8_t> text;
    const char* words[] = {"disc ", "image ", "sector ", "track ", "session "};
    // The text passes 196608 bytes, so it spans three full 64 KB blocks and part of a fourth.
    for (size_t i = 0; text.size() < 200000; ++i)
        text.insert(text.end(), words[i % 5], words[i % 5] + std::strlen(words[i % 5]));
    ExpectRoundTrip(text);
    ExpectRoundTrip(Noise(70000, 3));
    std::vector<uint8_t> mixed = Noise(5000, 9);
    // The zeros run from index 5000 to 75000 and so cross the block end at 65536, where a long run
    // has to be split.
    mixed.insert(mixed.end(), 70000, 0);
    mixed.insert(mixed.end(), mixed.begin(), mixed.begin() + 3000);
    ExpectRoundTrip(mixed);
    ExpectRoundTrip({1, 2});
    ExpectRoundTrip({5, 5, 5, 5});
}

} // namespace
