// The multiplexer's sectors into a pipeline queue pair; without one (a pass
// that only wants the unit records) they are dropped.
#pragma once

#include "src/media/streams/CMuxerOutput.h"

class CMediaEncoderBufferQueues;

class CMediaMuxerOutput : public CMuxerOutput {
public:
    explicit CMediaMuxerOutput(CMediaEncoderBufferQueues* queues) : fQueues(queues) {}
    long PutData(const void* data, long count) override;

private:
    CMediaEncoderBufferQueues* fQueues;
};
