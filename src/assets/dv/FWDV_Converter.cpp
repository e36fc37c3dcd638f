/*
 * Queues received frames and picks the one to draw by a video clock that advances one frame time
 * for each picture taken out. One lock guards the queue and the clock changes made here, so frames
 * can be added while another thread draws. Decoding happens outside that lock.
 */
#include "src/assets/dv/FWDV_Converter.h"

#include <algorithm>

FWDV_Converter::FWDV_Converter(const FWDV_Port& port, double frameRate, int sampleSize, int samplingRate)
    : fPort(port), fFrameRate(frameRate), fSampleSize(sampleSize), fSamplingRate(samplingRate) {}

FWDV_Converter::packet FWDV_Converter::AllocatePacket(const void* data, int length) {
    const auto* bytes = static_cast<const UInt8*>(data);
    return std::make_shared<const std::vector<UInt8>>(bytes, bytes + length);
}

int FWDV_Converter::EnqueueDataPacket(const packet& data, PacketKind kind) {
    if (kind < kSound || kind > kBoth || !data) return -50;
    std::lock_guard<std::mutex> lock(fLock);
    // A packet of sound alone is accepted but not queued, since only pictures are drawn here.
    if (kind != kSound) fPictures.push_back(data);
    return 0;
}

int FWDV_Converter::ChangeAudioPars(int sampleSize, int samplingRate) {
    std::lock_guard<std::mutex> lock(fLock);
    fSampleSize = sampleSize;
    fSamplingRate = samplingRate;
    return 0;
}

int FWDV_Converter::Flush() {
    std::lock_guard<std::mutex> lock(fLock);
    fPictures.clear();
    return 0;
}

double FWDV_Converter::ResetClocks(bool reset) {
    std::lock_guard<std::mutex> lock(fLock);
    if (reset) {
        fAudioClock = fVideoClock = 0;
        return 0;
    }
    // Audio at 5.0 and video at 3.5 become 1.5 and 0, and 1.5 is returned.
    double least = std::min(fAudioClock, fVideoClock);
    fAudioClock -= least;
    fVideoClock -= least;
    return std::max(fAudioClock, fVideoClock);
}

size_t FWDV_Converter::QueuedPictures() {
    std::lock_guard<std::mutex> lock(fLock);
    return fPictures.size();
}

int FWDV_Converter::Draw(const packet& picture) {
    return fDecoder.Decode(picture->data(), int(picture->size()), fPort.pixels, fPort.rowBytes, fPort.width,
                           fPort.height);
}

// Pictures before `from` are dropped; a picture is drawn when it is due, when
// too few remain queued, or when no later one is ready; otherwise it is late
// and the next one is looked at.
int FWDV_Converter::DequeueVideoFrame(double from, double to, int leastQueued, const LXTimeStamp&,
                                      void (*drawn)(void*), void* argument) {
    packet chosen;
    {
        std::lock_guard<std::mutex> lock(fLock);
        while (!fPictures.empty()) {
            packet item = fPictures.front();
            fPictures.pop_front();
            const double clock = fVideoClock;
            // The clock advances for dropped pictures too, which keeps it in step with the queue.
            fVideoClock += 1.0 / fFrameRate;
            if (clock < from) continue;
            // With three pictures at 25 frames a second, `from` 0.03, `to` 0.07 and `leastQueued`
            // 0, the picture at 0 is dropped, the one at 0.04 is passed over as late, and the one
            // at 0.08 is drawn.
            if (clock >= to || int(fPictures.size()) < leastQueued || fPictures.empty()) {
                chosen = item;
                break;
            }
        }
    }
    if (!chosen) return 0;
    // The shared pointer keeps the frame alive after it has left the queue, so no lock is needed
    // while it is decoded.
    int status = Draw(chosen);
    if (status != 0) return status;
    if (drawn) drawn(argument);
    return 1;
}
