/*
 * Converts big-endian 16-bit PCM by holding samples, without filtering. EncodeSelf steps a
 * fractional source position by the rate ratio, pulls frames through NextSourceFrame until it has
 * reached that position, and appends the frame it holds to a block that goes to the output queue
 * whenever it is full.
 */
#include "src/media/conversion/CAudioResampleEncoder.h"

#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

#include <cmath>

// The target is held to one or two channels because the frame buffers have two slots. Of a source
// with more channels, the first two are used.
CAudioResampleEncoder::CAudioResampleEncoder(long sourceRate, long sourceChannels, long targetRate,
                                             long targetChannels)
    : fSourceRate(sourceRate), fSourceChannels(sourceChannels < 1 ? 1 : sourceChannels), fTargetRate(targetRate),
      fTargetChannels(targetChannels < 1 ? 1 : (targetChannels > 2 ? 2 : targetChannels)) {
    SetThreadName("CAudioResampleEncoder");
}

// One source frame, a mono one in both slots; false at the end of the data.
bool CAudioResampleEncoder::NextSourceFrame(SInt16 frame[2]) {
    const long frameBytes = fSourceChannels * 2;
    SInt16 samples[8] = {};
    for (long i = 0; i < frameBytes; ++i) {
        if (fInputAt == fInputCount) {
            if (fDone) return false;
            long n = kReadBytes;
            // The read that reports the end may still bring bytes, so they are used up before
            // fDone ends the data. A frame cut off by the end is dropped.
            if (fSrc->ReadData(fInput, n) != 0) fDone = true;
            fInputCount = n;
            fInputAt = 0;
            if (n == 0) return false;
        }
        UInt8 byte = fInput[fInputAt++];
        // Bytes beyond the eighth channel are consumed but not stored, which keeps the next frame
        // aligned.
        if (i / 2 < 8) samples[i / 2] = SInt16(i % 2 == 0 ? UInt16(byte) << 8 : UInt16(samples[i / 2]) | byte);
    }
    frame[0] = samples[0];
    frame[1] = fSourceChannels > 1 ? samples[1] : samples[0];
    return true;
}

OSStatus CAudioResampleEncoder::EncodeSelf() {
    const double ratio = double(fSourceRate) / double(fTargetRate);
    double position = 0;
    SInt64 lastRead = -1;
    SInt16 kept[2] = {};
    UInt8 block[kBlockSamples * 2];
    long filled = 0;
    auto append = [&] {
        SInt16 out[2] = {kept[0], kept[1]};
        // The sum is made in int, as it can exceed 16 bits: 30000 and 32000 add up to 62000 and
        // give 31000.
        if (fSourceChannels > 1 && fTargetChannels == 1) out[0] = SInt16((int(kept[0]) + int(kept[1])) / 2);
        for (long c = 0; c < fTargetChannels; ++c) {
            block[filled * 2] = UInt8(UInt16(out[c]) >> 8);
            block[filled * 2 + 1] = UInt8(out[c]);
            if (++filled == kBlockSamples) {
                fDst->WriteData(block, filled * 2, kMediaBufferPCM, true);
                filled = 0;
            }
        }
    };
    for (bool ended = false; !ended;) {
        const SInt64 n = SInt64(std::floor(position));
        // From 48000 to 32000 Hz the ratio is 1.5 and positions 0, 1.5, 3 and 4.5 take source
        // frames 0, 1, 3 and 4. From 24000 to 48000 it is 0.5, the loop is skipped every second
        // time and each frame is used twice.
        while (lastRead < n) {
            SInt16 frame[2];
            if (!NextSourceFrame(frame)) {
                ended = true;
                break;
            }
            kept[0] = frame[0], kept[1] = frame[1];
            ++lastRead;
        }
        if (ended && lastRead < 0) break;
        append();
        position += ratio;
        if (SInt32 stop = GetStopCode()) return stop;
    }
    if (filled > 0) fDst->WriteData(block, filled * 2, kMediaBufferPCM, true);
    return GetAdjustedCallbackError();
}
