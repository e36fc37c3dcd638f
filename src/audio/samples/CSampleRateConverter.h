// Delivers a source's sound at another sample rate, as float samples clipped
// to -1.0 to +1.0: the rates' ratio is reduced to L/M and every output frame
// is a windowed-sinc sum over the input frames of one polyphase branch.
#pragma once

#include "src/audio/samples/CSoundChunkyInputBuffer.h"
#include "src/audio/samples/CSoundPullSocket.h"

#include <vector>

class CSampleRateConverter : public CSoundPullSocket {
public:
    using WindowFunction = double (*)(double);

    // Throws -21287 when the reduced rates are too far apart to tabulate.
    CSampleRateConverter(const TRackPtr<CSoundPullSocket>& source, SInt32 outputRate, double quality,
                         bool includeTail, WindowFunction window, SInt32 windowBudget);

    SInt32 Read(void* out, SInt32 frames, SInt32 position) override;
    SInt32 GetFrameCount() const override;

    static SInt32 GCD(SInt32 a, SInt32 b);
    static SInt32 GetFilterLobeSize(SInt32 L, SInt32 M, double quality);
    static SInt32 GetChunkFrames(SInt32 LM, SInt32 K, SInt32 L);
    static SInt32 GetChunkCount(SInt32 chunkFrames, SInt32 sourceFrames, SInt32 budget, SInt32 channels);
    static SInt32 FloorDiv(SInt32 a, SInt32 b);

    // One channel: out and in are interleaved with the channel count as stride.
    void ConvertBlock(float* out, SInt32 count, const float* in) const;
    void ConvertChannels(float* out, SInt32 count, const float* in) const;

    SInt32 GetL() const { return fL; }
    SInt32 GetM() const { return fM; }
    SInt32 GetK() const { return fK; }
    SInt32 GetInputChunkFrames() const { return fInputChunkFrames; }
    SInt32 GetOutputChunkFrames() const { return fOutputChunkFrames; }
    const std::vector<double>& GetFilter() const { return fFilter; }

private:
    SInt32 fInputRate;
    SInt32 fGCD;
    SInt32 fL;
    SInt32 fM;
    SInt32 fLM;
    SInt32 fK;
    SInt32 fInputChunkFrames;
    SInt32 fOutputChunkFrames;
    bool fIncludeTail;
    TRackPtr<CSoundChunkyInputBuffer> fChunky;
    std::vector<double> fFilter;
    SInt32 fNextPosition = 0;
};
