// An MPEG audio (Layer II) stream as a multiplexer input.
#pragma once

#include "src/media/streams/CMuxerFrameMPEG1Audio.h"
#include "src/media/streams/CMuxerInput.h"

// Differs from the base class only in its type number, the audio mark and the frame class that
// parses the stream.
class CMuxerInputMPEG1Audio : public CMuxerInput {
public:
    CMuxerInputMPEG1Audio(CMuxerDataStream* stream, long streamID, long scale, long size, long sectorSize,
                          long paddingSize)
        : CMuxerInput(stream, streamID, scale, size, sectorSize, paddingSize) {}

    long GetInputType() const override { return 3; }
    bool IsAudio() const override { return true; }

protected:
    // The modelled STD buffer's size is also the limit that TakeFrame puts on a frame.
    CMuxerFrame* CreateFrameSelf() override { return new CMuxerFrameMPEG1Audio(ModelledBufferBytes()); }
};
