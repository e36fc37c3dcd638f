// A sound encoder stage: the target's audio settings and the number of
// samples expected (0 until told), for progress.
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"
#include "src/media/streams/TMediaSettingsAudio.h"

class CMPEGAudioMediaEncoder : public CMediaEncoder {
public:
    explicit CMPEGAudioMediaEncoder(const TMediaSettingsAudio& settings) : fSettings(settings) {}
    virtual void SetNumberOfSamples(SInt32 count) { fNumberOfSamples = count; }

protected:
    TMediaSettingsAudio fSettings;
    SInt32 fNumberOfSamples = 0;
};
