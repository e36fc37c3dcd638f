// A push socket of sound frames: its frame size is a sample's size times the
// channel count of its traits.
#pragma once

#include "src/media/pipeline/CDataPushSocket.h"
#include "src/media/pipeline/CMediaSoundTraits.h"

class CMediaSoundPushSocket : public CDataPushSocket {
public:
    explicit CMediaSoundPushSocket(const CMediaSoundTraits& traits)
        : CDataPushSocket(traits.FrameSize()), fTraits(traits) {}

    const CMediaSoundTraits& GetTraits() const { return fTraits; }

protected:
    void SetTraits(const CMediaSoundTraits& traits) {
        fTraits = traits;
        SetFrameSize(traits.FrameSize());
    }

private:
    CMediaSoundTraits fTraits;
};
