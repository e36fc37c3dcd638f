// A queue pair written as a sound push socket, in buffers of one type.
#pragma once

#include "src/media/pipeline/CMediaSoundPushSocket.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

class CMediaEncoderBufferQueues;

class CMediaEncoderBufferQueuesSoundPushSocket : public CMediaSoundPushSocket {
public:
    CMediaEncoderBufferQueuesSoundPushSocket(CMediaEncoderBufferQueues* queues,
                                             const CMediaSoundTraits& traits, MediaEncoderBufferType type)
        : CMediaSoundPushSocket(traits), fQueues(queues), fType(type) {}

    // Appends only ('asrt' for a position).
    void Write(const void* data, SInt32 frames, SInt32 position) override;
    void Flush(bool final) override;

private:
    CMediaEncoderBufferQueues* fQueues;
    MediaEncoderBufferType fType;
};
