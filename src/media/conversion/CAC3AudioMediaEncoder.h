// The stage that encodes the pass's 16-bit PCM into AC-3 frames.
#pragma once

#include "src/media/conversion/CMPEGAudioMediaEncoder.h"

class CAC3AudioMediaEncoder : public CMPEGAudioMediaEncoder {
public:
    explicit CAC3AudioMediaEncoder(const TMediaSettingsAudio& settings);
    OSStatus EncodeSelf() override;
};
