// The format of a sound: sample type, interleaved channels, whole-hertz rate.
#pragma once

#include "base/MacTypes.h"
#include "src/audio/samples/CSampleType.h"

class CSoundTraits {
public:
    CSoundTraits(const CSampleType& type = CSampleType(), SInt32 channels = 0, SInt32 sampleRate = 0)
        : fSampleType(type), fChannels(channels), fSampleRate(sampleRate) {}
    virtual ~CSoundTraits() = default;

    CSampleType GetSampleType() const { return fSampleType; }
    SInt32 GetChannels() const { return fChannels; }
    SInt32 GetSampleRate() const { return fSampleRate; }
    // 0 for an unknown type.
    SInt32 GetSoundFrameSize() const { return fSampleType.GetSize() * fChannels; }

private:
    CSampleType fSampleType;
    SInt32 fChannels;
    SInt32 fSampleRate;
};
