// A linear PCM stream as a DVD multiplexer input. It declares a 58 KiB STD
// buffer but is modelled with 4 KiB, so its packets stay small and frequent.
#pragma once

#include "src/media/streams/CMuxerInput.h"

class CMuxerInputPCMAudio : public CMuxerInput {
public:
    CMuxerInputPCMAudio(CMuxerDataStream* stream, long hz, long channels, long bitsPerSample);

    long GetInputType() const override { return 5; }
    bool IsAudio() const override { return true; }
    long GetMaxPacketDataLength() const override;
    virtual long GetHz() const { return fHz; }
    virtual long GetChannels() const { return fChannels; }
    virtual long GetBitsPerSample() const { return fBitsPerSample; }

protected:
    CMuxerFrame* CreateFrameSelf() override;

private:
    long fHz, fChannels, fBitsPerSample;
};
