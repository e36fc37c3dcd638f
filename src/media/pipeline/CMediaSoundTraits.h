// The form of a pipeline sound socket's frames (the audio subsystem has sockets of
// its own in host order; the media layer cannot use them). Sample types: 1 8-bit, 2 16-bit
// (signed, big-endian, as the pipeline's PCM buffers hold them), 3 24-bit,
// 4 32-bit, 5 and 6 32-bit, 7 64-bit floating point (native order, -1 to 1).
#pragma once

#include "base/MacTypes.h"

struct CMediaSoundTraits {
    enum : SInt32 { kInt16 = 2, kFloat64 = 7 };

    SInt32 sampleType = kInt16;
    SInt32 channels = 2;
    SInt32 sampleRate = 48000;

    // Bytes a sample of the type; 0 for an unknown type.
    static SInt32 SampleSize(SInt32 type) {
        switch (type) {
        case 1: return 1;
        case 2: return 2;
        case 3: return 3;
        case 4:
        case 5:
        case 6: return 4;
        case 7: return 8;
        default: return 0;
        }
    }
    SInt32 FrameSize() const { return SampleSize(sampleType) * channels; }
};
