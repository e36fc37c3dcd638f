/*
 * Resamples by a whole-number ratio. The constructor reduces the two rates to L/M, tabulates the
 * filter and puts a float-converting socket and a sliding chunk buffer in front of the source.
 * Read then goes chunk by chunk, taking input from DerefChunk and running ConvertChannels over it.
 * Chunk sizes make every input chunk start exactly on an output frame, so each chunk is converted
 * on its own from phase zero.
 */
#include "src/audio/samples/CSampleRateConverter.h"

#include "src/audio/samples/CSoundConverterInputSocket.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Beyond this many phases the filter table and chunks grow out of reason.
constexpr SInt64 kMostPhases = 200000;
constexpr SInt32 kRatesTooFarApart = -21287;
constexpr SInt32 kFramesPerSourceRead = 16384;

} // namespace

SInt32 CSampleRateConverter::GCD(SInt32 a, SInt32 b) {
    while (b != 0) a = std::exchange(b, a % b);
    return a;
}

// The reach K is counted in steps of 1/L input frame, so K / L is the reach in input frames on
// each side: 60 at quality 0.5, and never under 5. The limit is tested in 64 bits here, before the
// constructor multiplies L by M in 32.
SInt32 CSampleRateConverter::GetFilterLobeSize(SInt32 L, SInt32 M, double quality) {
    if (SInt64(L) * M > kMostPhases) LException::Throw(kRatesTooFarApart);
    return L * std::max<SInt32>(5, SInt32(120.0 * quality));
}

// The smallest multiple of L * M above K / L + 1, so the filter never reaches past a neighbouring
// chunk. From 48000 to 44100 Hz, L is 147 and M 160; with K 8820 this gives 23520 input frames,
// which make 147 * 147 = 21609 output frames.
SInt32 CSampleRateConverter::GetChunkFrames(SInt32 LM, SInt32 K, SInt32 L) {
    return LM * ((K / L + 1) / LM + 1);
}

SInt32 CSampleRateConverter::GetChunkCount(SInt32 chunkFrames, SInt32 sourceFrames, SInt32 budget, SInt32 channels) {
    const SInt32 n = std::max<SInt32>((budget / (channels * 4)) / chunkFrames, 4);
    if (sourceFrames == kUnknownLength) return n;
    return std::min(n, sourceFrames / chunkFrames + 1);
}

// Rounds toward minus infinity where plain division truncates: -1 by 4 gives -1, not 0.
SInt32 CSampleRateConverter::FloorDiv(SInt32 a, SInt32 b) {
    const SInt32 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

CSampleRateConverter::CSampleRateConverter(const TRackPtr<CSoundPullSocket>& source, SInt32 outputRate,
                                           double quality, bool includeTail, WindowFunction window,
                                           SInt32 windowBudget)
    : CSoundPullSocket(CSoundTraits(CSampleType::kFloat, source->GetChannels(), outputRate)),
      fInputRate(source->GetSampleRate()), fIncludeTail(includeTail) {
    if (fInputRate <= 0 || outputRate <= 0 || source->GetChannels() <= 0) LException::Throw(-50);
    fGCD = GCD(fInputRate, outputRate);
    fL = outputRate / fGCD;
    fM = fInputRate / fGCD;
    fK = GetFilterLobeSize(fL, fM, quality);
    fLM = fL * fM;
    fInputChunkFrames = GetChunkFrames(fLM, fK, fL);
    fOutputChunkFrames = fL * (fInputChunkFrames / fM);

    TRackPtr<CSoundPullSocket> floats(
        new CSoundConverterInputSocket(source, CSampleType::kFloat, nullptr, kFramesPerSourceRead));
    const SInt32 chunks = GetChunkCount(fInputChunkFrames, floats->GetFrameCount(), windowBudget, GetChannels());
    fChunky = TRackPtr<CSoundChunkyInputBuffer>(new CSoundChunkyInputBuffer(floats, chunks, fInputChunkFrames));

    const double D = std::min(fL, fM);
    const double G = fL > fM ? double(fL) / double(fM) : 1.0;
    fFilter.assign(size_t(2 * fK + 1), 0.0);
    // The centre tap is the formula's own limit: a bare 1.0 would leave every
    // L-th output of an upsampling short by the gain factor, a periodic buzz.
    fFilter[fK] = G;
    // Starts at 1 because x is 0 at the centre, where sin(x) / x cannot be computed.
    for (SInt32 i = 1; i <= fK; ++i) {
        const double x = i * std::numbers::pi / D;
        fFilter[fK + i] = fFilter[fK - i] = G * window(i * std::numbers::pi / fK) * std::sin(x) / x;
    }
}

void CSampleRateConverter::ConvertBlock(float* out, SInt32 count, const float* in) const {
    const SInt32 stride = GetChannels();
    for (SInt32 m = 0; m < count; ++m) {
        // t is the output frame's place on a grid L times finer than the input; n is the first
        // input frame within K of it. With L 147, M 160 and K 8820, frame 1 has t 160, n -58 and
        // first tap 134; a negative n reads the chunk before this one.
        const SInt64 t = SInt64(m) * fM;
        // Only the input frames of this output's phase fall inside the filter.
        SInt64 n = t - fK >= 0 ? (t - fK + fL - 1) / fL : -((fK - t) / fL);
        double sum = 0.0;
        for (SInt64 tap = fK + n * fL - t; tap <= 2 * fK; tap += fL, ++n) sum += fFilter[size_t(tap)] * in[n * stride];
        out[SInt64(m) * stride] = float(std::clamp(sum, -1.0, 1.0));
    }
}

void CSampleRateConverter::ConvertChannels(float* out, SInt32 count, const float* in) const {
    for (SInt32 c = 0; c < GetChannels(); ++c) ConvertBlock(out + c, count, in + c);
}

SInt32 CSampleRateConverter::GetFrameCount() const {
    SInt64 n = fChunky->GetFrameCount();
    if (n == kUnknownLength) return kUnknownLength;
    if (fIncludeTail) n += (fK - 1) / fL + 1;
    return SInt32(n * fL / fM + 1);
}

SInt32 CSampleRateConverter::Read(void* out, SInt32 frames, SInt32 position) {
    if (position == kCurrentPosition) position = fNextPosition;
    if (position < 0 || frames < 0) LException::Throw(-50);
    const SInt32 total = GetFrameCount();
    if (total != kUnknownLength) frames = std::clamp<SInt32>(total - position, 0, frames);
    const SInt32 channels = GetChannels();
    const SInt32 chunkOut = fOutputChunkFrames;
    float* target = static_cast<float*>(out);
    std::vector<float> scratch;
    const SInt32 end = position + frames;
    for (SInt32 c = FloorDiv(position, chunkOut); SInt64(c) * chunkOut < end; ++c) {
        const SInt32 start = c * chunkOut;
        // Fetched anew for each chunk, since the next DerefChunk may slide the window and move the
        // samples.
        const float* in = reinterpret_cast<const float*>(fChunky->DerefChunk(c));
        if (start >= position && start + chunkOut <= end) {
            ConvertChannels(target + SInt64(start - position) * channels, chunkOut, in);
            continue;
        }
        // Conversion can only begin at a chunk's start, so a partly wanted chunk goes through
        // scratch: with chunks of 21609, frames 20000 up to 24096 take 1609 from the first and
        // 2487 from the second.
        if (scratch.empty()) scratch.resize(size_t(chunkOut) * channels);
        ConvertChannels(scratch.data(), chunkOut, in);
        const SInt32 from = std::max(start, position);
        const SInt32 to = std::min(start + chunkOut, end);
        std::memcpy(target + SInt64(from - position) * channels, scratch.data() + SInt64(from - start) * channels,
                    size_t(to - from) * channels * sizeof(float));
    }
    fNextPosition = end;
    return frames;
}
