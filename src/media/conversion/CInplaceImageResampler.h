// A rational-ratio polyphase resampler of picture planes: out/in reduced to
// L/M per direction, a two-dimensional windowed-sinc kernel tabulated once in
// 12-bit fixed point on the grid L times finer than the input, and each output
// sample the weighted sum of the input samples within the kernel's reach. The
// caller borders its signed 8-bit input by tapsX samples left and right and
// tapsY rows above and below.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class CInplaceImageResampler {
public:
    using WindowFunction = double (*)(double phase);
    using WeightingFunction = double (*)(double phaseX, double phaseY, double offsetX, double offsetY);

    CInplaceImageResampler(long inX, long inY, long outX, long outY, double lobes, WindowFunction window,
                           WeightingFunction weighting);

    static long GCD(long a, long b);
    static long GetFilterLobeSize(long up, long down, double lobes);

    // One to three channels into 8-bit outputs (null outputs are skipped);
    // steps and strides of the outputs in samples, of the input in bytes.
    void Resample(long outStep, long outStride, char* out1, char* out2, char* out3, long inStep, long inStride,
                  const char* input, long offset2, long offset3, bool isSigned) const;
    void Resample(long outStep, long outStride, SInt16* out1, SInt16* out2, SInt16* out3, long inStep, long inStride,
                  const char* input, long offset2, long offset3, bool isSigned) const;

    long TapsX() const { return fTapsX; }
    long TapsY() const { return fTapsY; }
    long LobeX() const { return fLobeX; }
    long LobeY() const { return fLobeY; }
    long UpX() const { return fUpX; }
    long UpY() const { return fUpY; }
    long DownX() const { return fDownX; }
    long DownY() const { return fDownY; }
    SInt16 Tap(long i, long j) const { return fTable[size_t((i + fLobeY) * (2 * fLobeX + 1) + j + fLobeX)]; }

protected:
    long fInX, fInY, fOutX, fOutY;
    long fGX, fGY;
    long fUpX, fUpY, fDownX, fDownY;
    long fLobeX, fLobeY;
    long fTapsX, fTapsY;
    std::vector<SInt16> fTable;

private:
    template <typename Out, int kShift, int kRound, SInt32 kLow, SInt32 kHigh, SInt32 kUnsignedOffset>
    void Run(long outStep, long outStride, Out* out[3], long inStep, long inStride, const char* input,
             const long offsets[3], bool isSigned) const;
};
