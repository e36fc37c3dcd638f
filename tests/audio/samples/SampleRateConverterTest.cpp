/*
 * Checks the converter that changes a source's sample rate by the reduced ratio L / M through a
 * windowed sinc filter. The first tests pin the numbers derived from the two rates, such as filter
 * length, chunk sizes and frame count. The later ones read sound and compare it with the input,
 * with a slow direct sum, and with the permitted range.
 */
#include "SoundTestSockets.h"
#include "src/audio/samples/CSampleRateConverter.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/CWindowFunctions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr SInt32 kBudget = 4194304;

// A deterministic signal with content across the band, within ±0.9.
std::vector<SInt16> Signal(SInt32 frames, SInt32 channels) {
    std::vector<SInt16> samples(size_t(frames) * channels);
    UInt32 noise = 12345;
    for (size_t i = 0; i < samples.size(); ++i) {
        // Unsigned arithmetic wraps in a defined way, so each run gets the same noise.
        noise = noise * 1103515245u + 12345u;
        // The samples are interleaved: i / channels is the frame, and i % channels shifts the
        // phase by one radian per channel, so mixed-up channels would show.
        const double tone = 0.6 * std::sin(double(i / channels) * 0.05 + double(i % channels));
        // The tone reaches 0.6 and the noise adds at most 0.15, so the product fits an SInt16.
        samples[i] = SInt16(32767 * (tone + 0.3 * (double(noise >> 16) / 65536.0 - 0.5)));
    }
    return samples;
}

TRackPtr<CSampleRateConverter> Converter(const std::vector<SInt16>& samples, SInt32 channels, SInt32 from, SInt32 to,
                                         double quality = 0.5, bool tail = false) {
    TRackPtr<CSoundPullSocket> source(new VectorSoundSource(samples, channels, from));
    return TRackPtr<CSampleRateConverter>(
        new CSampleRateConverter(source, to, quality, tail, CWindowFunctions::HannWindow, kBudget));
}

} // namespace

TEST(SampleRateConverter, CD48kGeometry) {
    auto converter = Converter(std::vector<SInt16>(44100, 0), 1, 44100, 48000);
    // Both rates are divided by their common factor 300. K is 60 lobes of 160 taps, and the chunks
    // hold 160 whole cycles of the ratio, 160 * 147 frames in and 160 * 160 out. The frame count
    // is 44100 * 160 / 147 + 1 = 48001.
    EXPECT_EQ(converter->GetL(), 160);
    EXPECT_EQ(converter->GetM(), 147);
    EXPECT_EQ(converter->GetK(), 9600);
    EXPECT_EQ(converter->GetInputChunkFrames(), 23520);
    EXPECT_EQ(converter->GetOutputChunkFrames(), 25600);
    EXPECT_EQ(converter->GetFrameCount(), 48001);
    EXPECT_EQ(converter->GetSampleType().GetCode(), CSampleType::kFloat);
    EXPECT_EQ(converter->GetSampleRate(), 48000);
    // The tail counts 60 more input frames, which is K / L, and gives 48066 frames.
    EXPECT_EQ(Converter(std::vector<SInt16>(44100, 0), 1, 44100, 48000, 0.5, true)->GetFrameCount(),
              SInt32((44100 + 60) * 160 / 147 + 1));
}

TEST(SampleRateConverter, FilterLengthAndSpacing) {
    // At quality 0.01 a proportional share of the 120 lobes would be 1.2, but the filter is kept
    // at 5 or more.
    EXPECT_EQ(CSampleRateConverter::GetFilterLobeSize(160, 147, 0.01), 5 * 160);
    EXPECT_EQ(CSampleRateConverter::GetFilterLobeSize(160, 147, 1.0), 120 * 160);
    EXPECT_EQ(CSampleRateConverter::GetFilterLobeSize(1, 1, 0.5), 60);
    // Downsampling: gain 1, the sinc's zeros 147 taps apart.
    auto down = Converter(std::vector<SInt16>(100, 0), 1, 48000, 44100);
    EXPECT_EQ(down->GetL(), 147);
    EXPECT_EQ(down->GetM(), 160);
    const auto& h = down->GetFilter();
    EXPECT_DOUBLE_EQ(h[down->GetK()], 1.0);
    EXPECT_NEAR(h[down->GetK() + 147], 0.0, 1e-12);
    EXPECT_NEAR(h[down->GetK() - 294], 0.0, 1e-12);
    // Plain integer division would give 0 here; rounding down keeps positions before the start
    // apart from those in the first chunk.
    EXPECT_EQ(CSampleRateConverter::FloorDiv(-1, 64), -1);
    EXPECT_EQ(CSampleRateConverter::FloorDiv(64, 64), 1);
    EXPECT_EQ(CSampleRateConverter::GCD(44100, 48000), 300);
}

TEST(SampleRateConverter, RatesTooFarApartThrowAnException) {
    try {
        // Neighbouring numbers have no common factor, so the ratio stays 44099 / 44100 and cannot
        // be reduced.
        Converter(std::vector<SInt16>(100, 0), 1, 44100, 44099);
        FAIL() << "44100 to 44099 has 1.9e9 phases";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -21287);
    }
}

TEST(SampleRateConverter, EqualRatesGiveTheInput) {
    const std::vector<SInt16> signal = Signal(3000, 2);
    auto converter = Converter(signal, 2, 44100, 44100);
    std::vector<float> out(2 * 3001);
    // The ratio is 1 / 1, so 3000 frames are counted as 3001. The extra last frame is read but not
    // compared.
    ASSERT_EQ(converter->Read(out.data(), 3001, 0), 3001);
    for (size_t i = 0; i < signal.size(); ++i) ASSERT_NEAR(out[i], signal[i] / 32768.0, 1e-6) << i;
}

// The polyphase output, read in pieces across chunk boundaries and out of
// order, equals the filter's defining sum taken over every input frame.
TEST(SampleRateConverter, PolyphaseEqualsTheDirectSum) {
    const SInt32 frames = 60000;
    const std::vector<SInt16> signal = Signal(frames, 2);
    auto converter = Converter(signal, 2, 44100, 48000);
    const SInt32 L = converter->GetL(), M = converter->GetM(), K = converter->GetK();
    const auto& h = converter->GetFilter();
    // On the common fine grid input frame n lies at n * L and output frame m at m * M, with tap K
    // at the filter's centre. Taps outside 0 to 2 * K count as zero. The sum uses no chunks, so it
    // cannot share an error in their handling.
    auto direct = [&](SInt64 m, int channel) {
        double sum = 0;
        for (SInt64 n = 0; n < frames; ++n) {
            const SInt64 tap = K + n * L - m * M;
            if (tap >= 0 && tap <= 2 * K) sum += h[size_t(tap)] * (signal[size_t(n * 2 + channel)] / 32768.0);
        }
        return std::clamp(sum, -1.0, 1.0);
    };
    const SInt32 total = converter->GetFrameCount();
    // Output chunks hold 25600 frames here, so the 20 frames from 25590 and from 51190 each cross
    // a boundary. At total - 5 only 5 frames are left.
    for (SInt32 position : {25590, 0, 51190, 100, total - 5, 12345}) {
        std::vector<float> out(2 * 20, 7.0f);
        const SInt32 got = converter->Read(out.data(), 20, position);
        ASSERT_EQ(got, std::min(20, total - position)) << position;
        for (SInt32 i = 0; i < got; ++i)
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(out[size_t(2 * i + c)], direct(position + i, c), 1e-5) << position + i << " " << c;
    }
    std::vector<float> out(2);
    EXPECT_EQ(converter->Read(out.data(), 1, total), 0);
}

TEST(SampleRateConverter, FullScaleSquareStaysWithinRange) {
    std::vector<SInt16> square(8000);
    // The sign flips every 40 samples, and a band-limited filter overshoots at such edges. The
    // lower bound on the peak rules out output that stays in range merely by being made quieter.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 40) % 2 ? -32768 : 32767;
    auto converter = Converter(square, 1, 44100, 48000);
    std::vector<float> out(size_t(converter->GetFrameCount()));
    converter->Read(out.data(), SInt32(out.size()), 0);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(peak, 0.99f);
}
