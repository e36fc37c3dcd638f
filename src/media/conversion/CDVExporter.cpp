/*
 * Pulls pictures and PCM from two source queues and interleaves them into a DV file. EncodeSelf
 * writes one picture, works out how much sound should exist by then and lets WriteSoundUpTo catch
 * up, so the picture count drives the timing. When the pictures end, the remaining sound is
 * drained and the writer is finished.
 */
#include "src/media/conversion/CDVExporter.h"

#include "quicktime/DVStreamWriter.h"
#include "src/foundation/core/LException.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

#include <algorithm>
#include <vector>

CDVExporter::CDVExporter(const TFSSpec& output, const TMediaSettingsSystem& settings, SInt32 frames)
    : fOutput(output), fSettings(settings), fFrames(frames) {
    SetThreadName("CDVExporter");
}

// The argument is a total since the start of the file, not an amount to add; fSoundWritten carries
// the progress between calls.
OSStatus CDVExporter::WriteSoundUpTo(DVStreamWriter& writer, SInt64 frames) {
    CMediaEncoderBufferQueues* sound = fSources[kAudioSlot];
    std::vector<UInt8> block;
    while (fSoundWritten < frames) {
        const long want = long(std::min<SInt64>(frames - fSoundWritten, 4096));
        // Starting from zeros makes silence of whatever the queue doesn't deliver: a short read,
        // an ended source or no sound source at all.
        block.assign(size_t(want) * 4, 0);
        const long channels = std::max<long>(1, fSettings.audio.channels);
        if (sound && !fSoundEnded) {
            std::vector<UInt8> in(size_t(want) * channels * 2);
            long n = long(in.size());
            if (sound->ReadData(in.data(), n) != 0) fSoundEnded = true;
            const long got = n / (channels * 2);
            for (long i = 0; i < got; ++i)
                for (long c = 0; c < 2; ++c) {
                    // The output is always stereo. A mono source has its only channel read for
                    // both sides, and channels after the second are ignored.
                    const long from = (i * channels + std::min(c, channels - 1)) * 2;
                    block[size_t(i * 4 + c * 2)] = in[size_t(from)];
                    block[size_t(i * 4 + c * 2 + 1)] = in[size_t(from + 1)];
                }
        }
        if (OSErr err = writer.WriteSound(block.data(), want)) return err;
        fSoundWritten += want;
    }
    return 0;
}

OSStatus CDVExporter::EncodeSelf() {
    const TMediaSettingsVideo& v = fSettings.video;
    const bool ntsc = v.standard == mediaSettingsVideoStandard_NTSC;
    const long rate = fSettings.audio.sampleRate > 0 ? fSettings.audio.sampleRate : 48000;
    DVStreamWriter writer;
    if (OSErr err = writer.Open(fOutput.GetPosixPath(), v.width, v.height, ntsc, int(rate))) return err;
    CMediaEncoderBufferQueues* pictures = fSources[kVideoSlot];
    const SInt32 size = CMediaConverter::GetBytesPerYUVFrame(kMediaBufferYUV420, v.width, v.height);
    std::vector<UInt8> picture(static_cast<size_t>(size), 0);
    // The setting is in thousandths of a picture per second, so 25000 means 25.
    const double frameRate = v.frameRate > 0 ? v.frameRate / 1000.0 : (ntsc ? 29.97 : 25.0);
    SInt64 count = 0;
    while (pictures) {
        if (SInt32 stop = GetStopCode()) return stop;
        long n = size;
        const bool ended = pictures->ReadData(picture.data(), n) != 0;
        // The size is tested before the end flag because the last read can bring a full picture
        // and the end together. An incomplete picture is not written.
        if (n == size) {
            if (OSErr err = writer.WritePicture(picture.data())) return err;
            ++count;
            // Computing from the total keeps rounding from adding up. At 48000 Hz and 29.97
            // pictures a second the totals are 1602 and then 3203, so the second picture gets 1601
            // frames.
            if (OSStatus err = WriteSoundUpTo(writer, SInt64(double(count) * rate / frameRate + 0.5))) return err;
            if (fProgress) fProgress->ProgressChanged(count, fFrames);
        }
        if (ended) break;
    }
    if (fSources[kAudioSlot] && !fSoundEnded) {
        // What is left of the sound is not wanted; the queue is emptied so
        // that its producer ends.
        std::vector<UInt8> rest(65536);
        // ReadData overwrites n with the count it delivered, so the full size is set again before
        // each read.
        for (long n = long(rest.size()); fSources[kAudioSlot]->ReadData(rest.data(), n) == 0; n = long(rest.size())) {
        }
    }
    fDone = true;
    return writer.Finish();
}
