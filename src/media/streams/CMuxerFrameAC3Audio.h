// An AC-3 frame; a stream whose 16-bit words are byte-swapped is swapped back.
#pragma once

#include "src/media/streams/CMuxerFrameMPEG1Audio.h"

class CMuxerFrameAC3Audio : public CMuxerFrameMPEG1Audio {
public:
    explicit CMuxerFrameAC3Audio(long capacity) : CMuxerFrameMPEG1Audio(capacity) {}

    long Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64 nextPTS, long previousDuration) override;
};
