// 16-bit PCM brought to the target's sample rate and channel count by
// taking samples (frame k of the output is source frame
// floor(k × source rate / target rate)); stereo to mono averages the two.
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"

class CAudioResampleEncoder : public CMediaEncoder {
public:
    static constexpr long kReadBytes = 200;
    static constexpr long kBlockSamples = 100;

    CAudioResampleEncoder(long sourceRate, long sourceChannels, long targetRate, long targetChannels);
    OSStatus EncodeSelf() override;

private:
    bool NextSourceFrame(SInt16 frame[2]);

    long fSourceRate, fSourceChannels, fTargetRate, fTargetChannels;
    UInt8 fInput[kReadBytes] = {};
    long fInputCount = 0, fInputAt = 0;
};
