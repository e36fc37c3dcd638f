// The stage that decodes an AC-3 stream into 16-bit PCM of the given rate
// and channels.
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"

class CAC3AudioMediaDecoder : public CMediaEncoder {
public:
    CAC3AudioMediaDecoder(long sampleRate, long channels);
    OSStatus EncodeSelf() override;

private:
    SInt32 fSampleRate, fChannels;
};
