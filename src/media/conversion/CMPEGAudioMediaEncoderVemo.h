// The MPEG audio encoder stage over the encoder library: 16-bit PCM in,
// Layer II frames out.
#pragma once

#include "codecs/VemoParams.h"
#include "src/media/conversion/CMPEGAudioMediaEncoder.h"

class CMPEGAudioMediaEncoderVemo : public CMPEGAudioMediaEncoder {
public:
    explicit CMPEGAudioMediaEncoderVemo(const TMediaSettingsAudio& settings);

    OSStatus EncodeSelf() override;
    long DoAudioRead(void* buffer, long samples);
    long DoAudioWrite(const void* data, long length);

private:
    SInt64 fSamplesRead = 0;
    VemoParams fBlock{};
};
