/*
 * Cuts raw PCM into slices of equal length, filling up a short last one with zero bytes, and times
 * them directly from nextDTS.
 */
#include "src/media/streams/CMuxerFramePCMAudio.h"

#include "src/media/streams/CMuxerDataStream.h"

#include <algorithm>
#include <cstring>

long CMuxerFramePCMAudio::Fill(CMuxerDataStream* stream, SInt64 nextDTS, SInt64, long) {
    Reset();
    long samples = fHz == 48000 ? 80 : 160;
    // At 48 kHz, stereo with 16 bits gives 2 * 80 * 16 / 8 = 320 bytes.
    long bytes = std::min(Capacity(), fChannels * samples * fBitsPerSample / 8);
    long count = bytes;
    stream->GetData(Data(), count);
    if (count <= 0) return -39;
    if (count < bytes) std::memset(Data() + count, 0, static_cast<size_t>(bytes - count));
    fFrameSize = bytes;
    // 80 samples at 48 kHz, or 160 at 96 kHz, last 150 ticks of the 90 kHz clock.
    fDuration = 150;
    fDTS = fPTS = nextDTS;
    fNeedsPTS = true;
    fKeyFrame = true;
    return 0;
}
