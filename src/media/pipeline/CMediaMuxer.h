// The base of the multiplexer stages: elementary streams come from a table of
// source queue pairs (slot 0 video, slot 1 audio) and the stream goes to the
// destination pair.
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"

class CMediaMuxerNV_PCKClient;

class CMediaMuxer : public CMediaEncoder {
public:
    static constexpr int kSourceSlots = 256;
    enum : unsigned char { kVideoSlot = 0, kAudioSlot = 1 };

    // A multiplexer reads its sources through the indexed setter only.
    void SetSrcQueues(CMediaEncoderBufferQueues*) override {}
    virtual void SetSrcQueues(CMediaEncoderBufferQueues* queues, unsigned char index) { fSources[index] = queues; }
    virtual void SetNV_PCKClient(CMediaMuxerNV_PCKClient* client) { fNavClient = client; }
    SInt32 GetEncoderType() const override { return 3; }
    OSStatus EncodeSelf() override { return -50; }

protected:
    CMediaEncoderBufferQueues* fSources[kSourceSlots] = {};
    CMediaMuxerNV_PCKClient* fNavClient = nullptr;
};
