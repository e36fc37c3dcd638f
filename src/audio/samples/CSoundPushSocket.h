// A consumer of sound frames of one format.
#pragma once

#include "src/audio/samples/CSoundTraits.h"
#include "src/media/pipeline/CDataPushSocket.h"

class CSoundPushSocket : public CDataPushSocket, public CSoundTraits {
public:
    explicit CSoundPushSocket(const CSoundTraits& traits)
        : CDataPushSocket(traits.GetSoundFrameSize()), CSoundTraits(traits) {}
};
