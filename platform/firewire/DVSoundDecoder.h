// The sound of a DV frame, read from its audio DIF blocks by libavformat's DV
// demultiplexer: interleaved 16-bit samples (12-bit sound comes widened) of
// the frame's channel pair at the frame's sampling rate. The camcorder
// preview plays it.
#pragma once

#include "base/MacTypes.h"

#include <vector>

class DVSoundDecoder {
public:
    struct Sound {
        std::vector<SInt16> samples; // interleaved, native order
        int channels = 0;
        int rate = 0;
    };

    // Whether libavformat has the DV demultiplexer.
    static bool IsAvailable();
    // 0 with the sound of one whole frame (none when the frame carries
    // none), -50 for bad arguments, or -27345 for a frame that does not read.
    static int Decode(const UInt8* frame, int length, Sound& sound);
};
