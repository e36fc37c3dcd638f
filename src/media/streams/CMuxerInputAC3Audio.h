// An AC-3 stream as a multiplexer input, carried in private stream 1.
#pragma once

#include "src/media/streams/CMuxerFrameAC3Audio.h"
#include "src/media/streams/CMuxerInput.h"

// Leaves delivery and buffer model to the base class and just settles the stream's kind and how
// its frames are cut.
class CMuxerInputAC3Audio : public CMuxerInput {
public:
    CMuxerInputAC3Audio(CMuxerDataStream* stream, long streamID, long scale, long size, long sectorSize,
                        long paddingSize)
        : CMuxerInput(stream, streamID, scale, size, sectorSize, paddingSize) {}

    long GetInputType() const override { return 4; }
    bool IsAudio() const override { return true; }

protected:
    // Called from Prepare; the frame's buffer gets the size of the modelled STD buffer.
    CMuxerFrame* CreateFrameSelf() override { return new CMuxerFrameAC3Audio(ModelledBufferBytes()); }
};
