// A queue pair read as a sound pull socket, in sequence only; the length is open.
#pragma once

#include "src/media/pipeline/CMediaSoundPullSocket.h"

class CMediaEncoderBufferQueues;

class CMediaEncoderBufferQueuesSoundPullSocket : public CMediaSoundPullSocket {
public:
    CMediaEncoderBufferQueuesSoundPullSocket(CMediaEncoderBufferQueues* queues,
                                             const CMediaSoundTraits& traits)
        : CMediaSoundPullSocket(traits), fQueues(queues) {}

    // Reads at the current position only ('asrt' for another).
    SInt32 Read(void* out, SInt32 frames, SInt32 position) override;
    SInt32 GetFrameCount() const override { return kUnknownLength; }

private:
    CMediaEncoderBufferQueues* fQueues;
    bool fEnd = false;
    SInt32 fPosition = 0;
};
