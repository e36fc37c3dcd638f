// A stream of 16-bit stereo sample frames, big-endian, read in whole sectors.
#pragma once

#include "base/MacTypes.h"

class CAudioReader {
public:
    virtual ~CAudioReader() = default;
    virtual long GetNumSampleFrames() { return fNumSampleFrames; }
    virtual void SeekTo(long frame) = 0;
    virtual void ReadSampleFrames(char* dest, long frames) = 0;

protected:
    long fNumSampleFrames = 0;
};
