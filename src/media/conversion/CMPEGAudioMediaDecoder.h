// MPEG audio decoded by the encoder library into 16-bit big-endian PCM.
#pragma once

#include "codecs/VemoParams.h"
#include "src/media/pipeline/CMediaEncoder.h"

class CMPEGAudioMediaDecoder : public CMediaEncoder {
public:
    CMPEGAudioMediaDecoder(long sampleRate, long channels);
    OSStatus EncodeSelf() override;
    long DecoderRead(void* buffer, long count);
    long DecoderWrite(long rate, long channels, const void* data, long count);

private:
    long fSampleRate, fChannels;
    VemoParams fBlock{};
};
