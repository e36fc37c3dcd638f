// A producer of sound frames of one format.
#pragma once

#include "src/audio/samples/CSoundPushSocket.h"
#include "src/audio/samples/CSoundTraits.h"
#include "src/media/pipeline/CDataPullSocket.h"

class CSoundPullSocket : public CDataPullSocket, public CSoundTraits {
public:
    explicit CSoundPullSocket(const CSoundTraits& traits)
        : CDataPullSocket(traits.GetSoundFrameSize()), CSoundTraits(traits) {}

    // Copies the whole sound into the destination, converting the sample
    // rate and type on the way; channel counts must agree (-50).
    virtual void PushSoundTo(const TRackPtr<CSoundPushSocket>& destination, SInt32 bufferBytes,
                             CDataSocket::Progress* progress);
};
