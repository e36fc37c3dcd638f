// The format of a sound as its reader found it. Cleared to zero before use.
#pragma once

#include "base/MacTypes.h"

struct tSoundInfo {
    SInt16 numChannels = 0;
    SInt16 sampleSize = 0;  // bits
    SInt32 sampleRate = 0;  // whole hertz, a fraction truncated
    SInt32 numFrames = 0;
    SInt32 bytesPerFrame = 0; // channels times the sample size in whole bytes
    // Set by every reader (1, or the channel count for MP3); nothing reads it.
    SInt32 reserved = 0;
};
