// An elementary stream of the multiplexer read from a pipeline queue pair.
#pragma once

#include "src/media/streams/CMuxerDataStream.h"

class CMediaEncoderBufferQueues;

class CMediaMuxerDataStream : public CMuxerDataStream {
public:
    CMediaMuxerDataStream(CMediaEncoderBufferQueues* queues, long capacity)
        : CMuxerDataStream(capacity), fQueues(queues) {}
    // 0 bytes once the queue pair delivered its end of data.
    long ReadData(void* buffer, long& count) override;

private:
    CMediaEncoderBufferQueues* fQueues;
    bool fEnded = false;
};
