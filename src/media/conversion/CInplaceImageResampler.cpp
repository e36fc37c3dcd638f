/*
 * Resizes pictures by a rational factor with one precomputed two-dimensional filter. The
 * constructor reduces each axis to fUp / fDown and tabulates the windowed sinc on a grid where
 * inputs lie fUp steps apart and outputs fDown steps. Run then sums, for each output, the inputs
 * within one lobe, and the two Resample overloads pick its 8-bit or 16-bit scaling. Resampling
 * changes no member.
 */
#include "src/media/conversion/CInplaceImageResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(x) / x; }

} // namespace

long CInplaceImageResampler::GCD(long a, long b) { return b == 0 ? a : GCD(b, a % b); }

// The lobe is counted in grid steps: lobes of 2 with up 3 and down 2 gives 20 * 3 = 60. Equal
// factors need no filtering, and 0 leaves a single tap on that axis.
long CInplaceImageResampler::GetFilterLobeSize(long up, long down, double lobes) {
    if (up == down) return 0;
    return std::max(long(std::trunc(10 * lobes)), 2L) * up;
}

CInplaceImageResampler::CInplaceImageResampler(long inX, long inY, long outX, long outY, double lobes,
                                               WindowFunction window, WeightingFunction weighting)
    : fInX(inX), fInY(inY), fOutX(outX), fOutY(outY) {
    fGX = GCD(inX, outX);
    fGY = GCD(inY, outY);
    fUpX = outX / fGX, fUpY = outY / fGY;
    fDownX = inX / fGX, fDownY = inY / fGY;
    fLobeX = GetFilterLobeSize(fUpX, fDownX, lobes);
    fLobeY = GetFilterLobeSize(fUpY, fDownY, lobes);
    // The lobe in whole input samples, rounded up: (60 - 1) / 3 + 1 = 20. Run reads up to this far
    // outside the picture on each side, so the caller's input must be readable there.
    fTapsX = fLobeX ? (fLobeX - 1) / fUpX + 1 : 0;
    fTapsY = fLobeY ? (fLobeY - 1) / fUpY + 1 : 0;
    // When enlarging, the sinc's zeros lie fDown steps apart but the inputs fUp, so the taps add
    // up to about fDown / fUp. The gain makes up for that: 1.5 for 2 samples to 3.
    const double gain = (fUpX > fDownX ? double(fUpX) / fDownX : 1.0) * (fUpY > fDownY ? double(fUpY) / fDownY : 1.0);
    const double pi = std::numbers::pi;
    fTable.resize(size_t((2 * fLobeY + 1) * (2 * fLobeX + 1)));
    for (long i = -fLobeY; i <= fLobeY; ++i) {
        for (long j = -fLobeX; j <= fLobeX; ++j) {
            const double phaseX = fLobeX ? pi * double(j) / double(fLobeX) : 0;
            const double phaseY = fLobeY ? pi * double(i) / double(fLobeY) : 0;
            const double sincX = Sinc(pi * double(j) / double(std::min(fUpX, fDownX)));
            const double sincY = Sinc(pi * double(i) / double(std::min(fUpY, fDownY)));
            double tap = window(phaseX) * window(phaseY) * sincX * sincY;
            if (weighting) tap *= weighting(phaseX, phaseY, double(j) / fUpX, double(i) / fUpY);
            // Taps are fixed-point with 4096 as 1.0; the shifts and rounding terms in Resample
            // depend on this scale.
            fTable[size_t((i + fLobeY) * (2 * fLobeX + 1) + j + fLobeX)] = SInt16(std::trunc(tap * gain * 4096));
        }
    }
}

template <typename Out, int kShift, int kRound, SInt32 kLow, SInt32 kHigh, SInt32 kUnsignedOffset>
void CInplaceImageResampler::Run(long outStep, long outStride, Out* out[3], long inStep, long inStride,
                                 const char* input, const long offsets[3], bool isSigned) const {
    const long width = 2 * fLobeX + 1;
    for (long ny = 0; ny < fOutY; ++ny) {
        const long fineY = ny * fDownY;
        // Input rows ky with |ky L − ny M| ≤ lobe.
        const long firstY = (fineY - fLobeY + fUpY - 1 + fUpY * fTapsY * 4) / fUpY - fTapsY * 4;
        const long lastY = (fineY + fLobeY) / fUpY;
        for (long nx = 0; nx < fOutX; ++nx) {
            const long fineX = nx * fDownX;
            const long firstX = (fineX - fLobeX + fUpX - 1 + fUpX * fTapsX * 4) / fUpX - fTapsX * 4;
            const long lastX = (fineX + fLobeX) / fUpX;
            SInt32 sums[3] = {kRound, kRound, kRound};
            for (long ky = firstY; ky <= lastY; ++ky) {
                // Placed so that taps[kx * fUpX] is the entry for the grid distance between input
                // (kx, ky) and this output.
                const SInt16* taps = fTable.data() + (ky * fUpY - fineY + fLobeY) * width + fLobeX - fineX;
                const char* row = input + ky * inStride;
                for (long kx = firstX; kx <= lastX; ++kx) {
                    const SInt32 tap = taps[kx * fUpX];
                    const char* sample = row + kx * inStep;
                    for (int c = 0; c < 3; ++c)
                        if (out[c]) sums[c] += tap * SInt32(SInt8(sample[offsets[c]]));
                }
            }
            for (int c = 0; c < 3; ++c) {
                if (!out[c]) continue;
                SInt32 value = std::clamp<SInt32>(sums[c] >> kShift, kLow, kHigh);
                // Subtracting half the range gives the same bits as adding it: 72 - 128 = -56,
                // which is 200 as an unsigned byte.
                if (!isSigned) value -= kUnsignedOffset;
                out[c][ny * outStride + nx * outStep] = Out(value);
            }
        }
    }
}

void CInplaceImageResampler::Resample(long outStep, long outStride, char* out1, char* out2, char* out3, long inStep,
                                      long inStride, const char* input, long offset2, long offset3,
                                      bool isSigned) const {
    char* outs[3] = {out1, out2, out3};
    const long offsets[3] = {0, offset2, offset3};
    // A shift of 12 takes the taps' 4096 out again, and 2048 is half a unit for rounding.
    Run<char, 12, 2048, -128, 127, 128>(outStep, outStride, outs, inStep, inStride, input, offsets, isSigned);
}

void CInplaceImageResampler::Resample(long outStep, long outStride, SInt16* out1, SInt16* out2, SInt16* out3,
                                      long inStep, long inStride, const char* input, long offset2, long offset3,
                                      bool isSigned) const {
    SInt16* outs[3] = {out1, out2, out3};
    const long offsets[3] = {0, offset2, offset3};
    // Shifting by only 4 keeps eight more bits, so a sample of 72 under a tap of 4096 comes out as
    // 72 * 256 = 18432.
    Run<SInt16, 4, 8, -32768, 32767, 32768>(outStep, outStride, outs, inStep, inStride, input, offsets, isSigned);
}
