// An MPEG audio (Layer II) frame. The exact frame duration is not a whole
// number of 90 kHz ticks; the remainder is carried so the decoding times
// follow the exact time.
#pragma once

#include "src/media/streams/CMuxerFrame.h"

class CMuxerFrameMPEG1Audio : public CMuxerFrame {
public:
    explicit CMuxerFrameMPEG1Audio(long capacity) : CMuxerFrame(capacity) {}

    long Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64 nextPTS, long previousDuration) override;

protected:
    // Takes frameBytes of the held bytes at offset skip as the frame, reading
    // the rest of it or returning the surplus to the stream.
    void TakeFrame(CMuxerDataStream* stream, long held, long skip, long frameBytes);
    // The frame's times from the exact and rounded durations.
    void SetTimes(SInt64 nextDTS, double exact, long rounded);

private:
    double fFraction = 0;
};
