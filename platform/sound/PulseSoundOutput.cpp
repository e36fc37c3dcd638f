// Playback on the sound server's default sink through the simple client API.
// A channel is only made while a server answers, so that the user hears why
// nothing plays; the stream opens at the first buffer, and should the server
// go away later the samples are dropped at the pace a device would play them,
// which keeps the channel's timing.
#include "sound/SoundOutput.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Little more than the player's four queued sectors, so what the channel
// reports as played is close to what is heard.
constexpr int kLatencyMilliseconds = 80;

class PulseSoundOutput : public SoundOutput {
public:
    ~PulseSoundOutput() override { Close(); }

    bool Play(const UInt8* bytes, long count, const SoundFormat& format,
              const std::atomic<bool>& interrupted) override {
        if (interrupted.load()) return false;
        if (!fStream || !(format == fFormat)) Open(format);
        if (fStream) {
            int error = 0;
            if (pa_simple_write(fStream, bytes, size_t(count), &error) >= 0) return true;
            std::fprintf(stderr, "kavor: sound output failed: %s\n", pa_strerror(error));
            Close();
            fUnavailable = true;
        }
        long frameBytes = long(format.channels) * (format.bits / 8);
        long frames = frameBytes > 0 ? count / frameBytes : 0;
        std::this_thread::sleep_for(std::chrono::microseconds(frames * 1000000LL / long(format.rate ? format.rate : 1)));
        return true;
    }

    void Flush() override {
        if (fStream) pa_simple_flush(fStream, nullptr);
    }

    bool Reachable() override {
        Open(fFormat);
        bool reachable = fStream != nullptr;
        Close();
        fUnavailable = false;
        return reachable;
    }

private:
    void Open(const SoundFormat& format) {
        Close();
        fFormat = format;
        if (fUnavailable) return;
        pa_sample_spec spec{};
        spec.format = format.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16BE;
        spec.rate = format.rate;
        spec.channels = UInt8(format.channels);
        pa_buffer_attr attributes{};
        attributes.maxlength = UInt32(-1);
        attributes.tlength = UInt32(pa_usec_to_bytes(kLatencyMilliseconds * 1000, &spec));
        attributes.prebuf = UInt32(-1);
        attributes.minreq = UInt32(-1);
        attributes.fragsize = UInt32(-1);
        int error = 0;
        fStream = pa_simple_new(nullptr, "Kavor", PA_STREAM_PLAYBACK, nullptr, "Preview", &spec, nullptr,
                                &attributes, &error);
        if (!fStream) {
            std::fprintf(stderr, "kavor: no sound output: %s\n", pa_strerror(error));
            fUnavailable = true;
        }
    }

    void Close() {
        if (fStream) pa_simple_free(fStream);
        fStream = nullptr;
    }

    pa_simple* fStream = nullptr;
    SoundFormat fFormat;
    bool fUnavailable = false;
};

} // namespace

std::unique_ptr<SoundOutput> MakePulseSoundOutput() {
    return std::make_unique<PulseSoundOutput>();
}
