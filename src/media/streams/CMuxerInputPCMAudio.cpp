#include "src/media/streams/CMuxerInputPCMAudio.h"

#include "src/media/streams/CMuxerFramePCMAudio.h"

namespace {
// The largest payload holding whole sample groups, by channels and by 16, 20
// and 24 bits per sample; 0 where the combination is not carried.
const long kMaxPayload[8][3] = {{2008, 2010, 2010}, {2008, 2010, 2004}, {2004, 2010, 1998}, {2000, 2000, 1992},
                                {2000, 2000, 2010}, {1992, 2010, 0},    {1988, 0, 0},       {1984, 0, 0}};
} // namespace

CMuxerInputPCMAudio::CMuxerInputPCMAudio(CMuxerDataStream* stream, long hz, long channels, long bitsPerSample)
    : CMuxerInput(stream, 0xBD, 1, 58, 2048, 0), fHz(hz), fChannels(channels), fBitsPerSample(bitsPerSample) {
    SetModelledBufferBytes(4096);
}

long CMuxerInputPCMAudio::GetMaxPacketDataLength() const {
    int column = fBitsPerSample == 16 ? 0 : fBitsPerSample == 20 ? 1 : fBitsPerSample == 24 ? 2 : -1;
    if (fChannels < 1 || fChannels > 8 || column < 0) return 0;
    return kMaxPayload[fChannels - 1][column];
}

CMuxerFrame* CMuxerInputPCMAudio::CreateFrameSelf() {
    return new CMuxerFramePCMAudio(4096, fHz, fChannels, fBitsPerSample);
}
