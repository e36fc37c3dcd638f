// An MPEG-1 or MPEG-2 video stream as a multiplexer input.
#pragma once

#include "src/media/streams/CMuxerInput.h"

class CMuxerFrameMPEG1Video;

// Video needs more than the base class offers, because DTS is built up inside the frame and GOP
// times are read from there.
class CMuxerInputMPEG1Video : public CMuxerInput {
public:
    CMuxerInputMPEG1Video(CMuxerDataStream* stream, long streamID, long scale, long size, bool ignoreUserTimeStamps,
                          bool sequenceHeaderStartsSector, long sectorSize, long paddingSize)
        : CMuxerInput(stream, streamID, scale, size, sectorSize, paddingSize),
          fIgnoreUserTimeStamps(ignoreUserTimeStamps), fSequenceHeaderStartsSector(sequenceHeaderStartsSector) {}

    long GetInputType() const override { return 2; }
    bool IsAudio() const override { return false; }
    // Also forwarded to the frame, which works out DTS from its own delay and ignores nextDTS.
    void AddSCRDelay(SInt64 delta) override;
    virtual SInt64 GetGOPStartTime();
    virtual long GetGOPDuration();

protected:
    CMuxerFrame* CreateFrameSelf() override;

private:
    // The cast relies on CreateFrameSelf making this type; the result is null before Prepare.
    CMuxerFrameMPEG1Video* VideoFrame();

    bool fIgnoreUserTimeStamps;
    bool fSequenceHeaderStartsSector;
};
