// Sockets over plain vectors: a source of 16-bit frames (optionally ending
// before the length it announces) and a destination that keeps what it gets.
#pragma once

#include "src/audio/samples/CSoundPullSocket.h"
#include "src/audio/samples/CSoundPushSocket.h"

#include <algorithm>
#include <cstring>
#include <vector>

class VectorSoundSource : public CSoundPullSocket {
public:
    // Without an announced length the frame count comes from the data: 10 samples on 2 channels
    // announce 5 frames. It is worked out from fSamples, as the parameter has been moved from by
    // then, so fSamples has to stay declared before fAnnounced.
    VectorSoundSource(std::vector<SInt16> samples, SInt32 channels, SInt32 rate, SInt32 announced = -1)
        : CSoundPullSocket(CSoundTraits(CSampleType::kShort, channels, rate)), fSamples(std::move(samples)),
          fAnnounced(announced >= 0 ? announced : SInt32(fSamples.size()) / channels) {}

    SInt32 Read(void* out, SInt32 frames, SInt32 position) override {
        // kCurrentPosition goes on from the frame after the last one delivered, and an explicit
        // position moves that point too.
        if (position == kCurrentPosition) position = fNext;
        ++fReads;
        const SInt32 have = SInt32(fSamples.size()) / GetChannels();
        // With 5 frames held, a read of 4 at position 3 gives 2; at or past the end it gives 0,
        // whatever length was announced.
        const SInt32 got = std::clamp(have - position, 0, frames);
        std::memcpy(out, fSamples.data() + size_t(position) * GetChannels(), size_t(got) * GetFrameSize());
        fNext = position + got;
        return got;
    }
    SInt32 GetFrameCount() const override { return fAnnounced; }

    int fReads = 0;

private:
    std::vector<SInt16> fSamples;
    SInt32 fAnnounced;
    SInt32 fNext = 0;
};

class RecordingSoundSink : public CSoundPushSocket {
public:
    using CSoundPushSocket::CSoundPushSocket;

    void Write(const void* data, SInt32 frames, SInt32 position) override {
        positions.push_back(position);
        const UInt8* bytes = static_cast<const UInt8*>(data);
        // Bytes are appended in order of arrival; the position is only noted and never moves data.
        received.insert(received.end(), bytes, bytes + size_t(frames) * GetFrameSize());
    }
    void Flush(bool final) override { flushes.push_back(final); }

    std::vector<UInt8> received;
    std::vector<SInt32> positions;
    std::vector<bool> flushes;
};
