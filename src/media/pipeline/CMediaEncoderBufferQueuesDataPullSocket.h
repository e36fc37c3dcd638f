// A queue pair read as a data pull socket, in sequence only; the length is open.
#pragma once

#include "src/media/pipeline/CDataPullSocket.h"

class CMediaEncoderBufferQueues;

class CMediaEncoderBufferQueuesDataPullSocket : public CDataPullSocket {
public:
    explicit CMediaEncoderBufferQueuesDataPullSocket(CMediaEncoderBufferQueues* queues)
        : CDataPullSocket(1), fQueues(queues) {}

    // Reads at the current position only ('asrt' for another).
    SInt32 Read(void* out, SInt32 frames, SInt32 position) override;
    SInt32 GetFrameCount() const override { return kUnknownLength; }

private:
    CMediaEncoderBufferQueues* fQueues;
    bool fEnd = false;
    SInt32 fPosition = 0;
};
