// A queue pair written as a data push socket, in buffers of one type.
#pragma once

#include "src/media/pipeline/CDataPushSocket.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class CMediaEncoderBufferQueues;

class CMediaEncoderBufferQueuesDataPushSocket : public CDataPushSocket {
public:
    CMediaEncoderBufferQueuesDataPushSocket(CMediaEncoderBufferQueues* queues, MediaEncoderBufferType type)
        : CDataPushSocket(1), fQueues(queues), fType(type) {}

    // Appends only ('asrt' for a position).
    void Write(const void* data, SInt32 frames, SInt32 position) override;
    void Flush(bool final) override;

private:
    CMediaEncoderBufferQueues* fQueues;
    MediaEncoderBufferType fType;
};
