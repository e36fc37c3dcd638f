// A pull socket of sound frames, which pumps itself into a sound push socket
// converting the sample type (16-bit and floating point) and the sample rate
// on the way.
#pragma once

#include "src/foundation/core/TRackPtr.h"
#include "src/media/pipeline/CDataPullSocket.h"
#include "src/media/pipeline/CMediaSoundPushSocket.h"

class CMediaSoundPullSocket : public CDataPullSocket {
public:
    explicit CMediaSoundPullSocket(const CMediaSoundTraits& traits)
        : CDataPullSocket(traits.FrameSize()), fTraits(traits) {}

    const CMediaSoundTraits& GetTraits() const { return fTraits; }
    // Everything this socket delivers, in steps of about stepBytes of its
    // own frames, into the push socket, which is then flushed. The channel
    // counts must be equal (-50); types other than 16-bit and floating point
    // are pumped only as they are.
    virtual void PushSoundTo(const TRackPtr<CMediaSoundPushSocket>& push, SInt32 stepBytes, Progress* progress);

protected:
    void SetTraits(const CMediaSoundTraits& traits) {
        fTraits = traits;
        SetFrameSize(traits.FrameSize());
    }

private:
    CMediaSoundTraits fTraits;
};
