// A 1/600-second slice of linear PCM: the DVD's LPCM access unit.
#pragma once

#include "src/media/streams/CMuxerFrame.h"

class CMuxerFramePCMAudio : public CMuxerFrame {
public:
    CMuxerFramePCMAudio(long capacity, long hz, long channels, long bitsPerSample)
        : CMuxerFrame(capacity), fHz(hz), fChannels(channels), fBitsPerSample(bitsPerSample) {}

    long Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64 nextPTS, long previousDuration) override;

private:
    long fHz, fChannels, fBitsPerSample;
};
