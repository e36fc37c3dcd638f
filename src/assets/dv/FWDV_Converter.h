// The DV frames of a live preview on their way to the screen: they wait in a
// queue, and each picture is decoded into the owner's pixels when its time
// has come; late pictures are dropped while enough are queued. The frames'
// sound parameters are followed; the player plays the sound itself.
#pragma once

#include "firewire/DVPictureDecoder.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// Where pictures are drawn: 32-bit pixels, alpha first.
struct FWDV_Port {
    UInt8* pixels = nullptr;
    long rowBytes = 0;
    int width = 0;
    int height = 0;
};

class FWDV_Converter {
public:
    // One received frame, shared by the queues that hold it.
    using packet = std::shared_ptr<const std::vector<UInt8>>;
    enum PacketKind : int { kSound = 1, kPicture = 2, kBoth = 3 };

    FWDV_Converter(const FWDV_Port& port, double frameRate, int sampleSize, int samplingRate);
    virtual ~FWDV_Converter() = default;

    virtual int EnqueueDataPacket(const packet& data, PacketKind kind);
    static packet AllocatePacket(const void* data, int length);
    int ChangeAudioPars(int sampleSize, int samplingRate);
    int Flush();
    // With reset both clocks become 0; otherwise the smaller is taken from
    // both, and the difference left is the answer.
    double ResetClocks(bool reset);
    // 1 when a picture was drawn, 0 when none came before the deadline, or
    // the decoder's failure.
    int DequeueVideoFrame(double from, double to, int leastQueued, const LXTimeStamp& deadline,
                          void (*drawn)(void*), void* argument);
    void SetClocks(double audio, double video) {
        fAudioClock = audio;
        fVideoClock = video;
    }
    double GetVideoClock() const { return fVideoClock; }
    size_t QueuedPictures();
    int GetSampleSize() const { return fSampleSize; }
    int GetSamplingRate() const { return fSamplingRate; }

protected:
    // For tests: pictures are counted, not decoded.
    virtual int Draw(const packet& picture);

private:
    std::mutex fLock;
    FWDV_Port fPort;
    DVPictureDecoder fDecoder;
    double fAudioClock = 0, fVideoClock = 0;
    double fFrameRate;
    int fSampleSize, fSamplingRate;
    std::deque<packet> fPictures;
};
