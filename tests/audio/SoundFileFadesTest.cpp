/*
 * Tests the short fades that keep a sound from starting or ending abruptly: the gain curve, its
 * effect on full-scale samples, and the test of whether a fade is needed. Buffers hold one sector
 * of interleaved stereo, so frame i is at 2 * i and 2 * i + 1.
 */
#include "src/audio/extraction/AudioFades.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr long kFrames = 588;

std::vector<short> Sector(short value) { return std::vector<short>(2 * kFrames, value); }

} // namespace

// The gain rises by 23169/10 per frame, then by 9598/10, each truncated.
TEST(Fades, EnvelopeRisesInTwoSlopes) {
    for (long i = 0; i < 10; ++i) EXPECT_EQ(FadeEnvelope(i), 23169 * i / 10) << i;
    for (long i = 10; i < 20; ++i) EXPECT_EQ(FadeEnvelope(i), 23169 + 9598 * (i - 10) / 10) << i;
}

TEST(Fades, FullScaleStartAndEnd) {
    std::vector<short> in = Sector(32767);
    ASSERT_TRUE(DoFadeInAtBegin(in.data(), kFrames));
    EXPECT_EQ(in[0], 0);
    EXPECT_EQ(in[1], 0);
    EXPECT_EQ(in[20], 23169);
    EXPECT_EQ(in[21], 23169);
    // Frame 20 is the first past the slopes: 23169 + 9598 = 32767, full gain.
    EXPECT_EQ(in[40], 32767);
    EXPECT_EQ(in[2 * kFrames - 1], 32767);

    std::vector<short> out = Sector(-32768);
    ASSERT_TRUE(DoFadeOutAtEnd(out.data(), kFrames));
    EXPECT_EQ(out[2 * kFrames - 1], 0);
    // Ten frames before the last, mirroring frame 10 of the fade in.
    EXPECT_EQ(out[2 * (kFrames - 11)], -23170);
    EXPECT_EQ(out[0], -32768);
}

TEST(Fades, AudioUnderTheEnvelopeIsLeftAlone) {
    std::vector<short> silent = Sector(0);
    EXPECT_FALSE(DoFadeInAtBegin(silent.data(), kFrames));
    EXPECT_FALSE(DoFadeOutAtEnd(silent.data(), kFrames));
    // One sample above its frame's gain is enough.
    std::vector<short> quiet = Sector(0);
    quiet[2 * 5 + 1] = short(FadeEnvelope(5) + 1);
    EXPECT_TRUE(NeedsFadeInAtBegin(quiet.data(), kFrames));
    EXPECT_FALSE(NeedsFadeOutAtEnd(quiet.data(), kFrames));
    // The gain of frame 5 is 115845 / 10 = 11584; a sample of just that size, of either sign,
    // needs no fade.
    quiet[2 * 5 + 1] = short(-FadeEnvelope(5));
    EXPECT_FALSE(NeedsFadeInAtBegin(quiet.data(), kFrames));
}
