/*
 * Pumps sound from a pull socket into a push socket in steps. When both forms match or cannot be
 * converted, the bytes go through the general data pump. Otherwise each step is read, widened to
 * doubles, resampled if the rates differ, narrowed to the target type and written. The resampler
 * lives across the whole loop, since it carries its position and last frame from one step to the
 * next.
 */
#include "src/media/pipeline/CMediaSoundPullSocket.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <vector>

namespace {

// Any type but kFloat64 is read as big-endian 16-bit, so callers check Convertible first. Bytes
// 0x40 0x00 make 16384 and give 0.5.
double ToDouble(const UInt8* p, SInt32 type) {
    if (type == CMediaSoundTraits::kFloat64) {
        double v;
        std::copy(p, p + sizeof v, reinterpret_cast<UInt8*>(&v));
        return v;
    }
    return double(SInt16(UInt16(p[0] << 8 | p[1]))) / 32768.0;
}

void FromDouble(double v, UInt8* p, SInt32 type) {
    if (type == CMediaSoundTraits::kFloat64) {
        std::copy(reinterpret_cast<const UInt8*>(&v), reinterpret_cast<const UInt8*>(&v) + sizeof v, p);
        return;
    }
    // Rounds half away from zero, then clamps, because full scale does not fit: 1.0 becomes 32768
    // and is cut to 32767, while -1.0 gives -32768 exactly.
    const long s = std::clamp(long(v * 32768.0 + (v >= 0 ? 0.5 : -0.5)), -32768L, 32767L);
    p[0] = UInt8(UInt16(s) >> 8);
    p[1] = UInt8(UInt16(s));
}

bool Convertible(SInt32 type) {
    return type == CMediaSoundTraits::kInt16 || type == CMediaSoundTraits::kFloat64;
}

// Linear interpolation between the source's frames, carried across steps.
class RateStep {
public:
    RateStep(SInt32 channels, double step) : fChannels(size_t(channels)), fStep(step), fPrevious(fChannels) {}

    // in: frames of doubles; out gets the frames at the target's rate.
    void Run(const std::vector<double>& in, size_t frames, std::vector<double>& out) {
        out.clear();
        if (frames == 0) return;
        // The first step has no frame before it, so its own first frame fills fPrevious. Time 1.0
        // is that same frame in the numbering used below.
        if (!fStarted) {
            std::copy(in.begin(), in.begin() + long(fChannels), fPrevious.begin());
            fStarted = true;
            fTime = 1.0;
        }
        // Frame 0 is the last of the step before, frame k the k-th of this one.
        auto at = [&](size_t k, size_t c) { return k == 0 ? fPrevious[c] : in[(k - 1) * fChannels + c]; };
        while (fTime + 1.0 <= double(frames) + 1e-9) {
            const size_t k = size_t(fTime);
            const double f = fTime - double(k);
            for (size_t c = 0; c < fChannels; ++c)
                out.push_back(at(k, c) * (1.0 - f) + (k + 1 <= frames ? at(k + 1, c) : at(k, c)) * f);
            fTime += fStep;
        }
        // The last frame is kept because the next step may have to interpolate from it to its own
        // first frame.
        std::copy(in.begin() + long((frames - 1) * fChannels), in.begin() + long(frames * fChannels),
                  fPrevious.begin());
        fTime -= double(frames);
    }

private:
    // Must stay declared before fPrevious, whose size the constructor takes from it.
    size_t fChannels;
    // Source frames to advance for each output frame: 48000 to 24000 gives 2.
    double fStep;
    std::vector<double> fPrevious;
    double fTime = 0.0;
    bool fStarted = false;
};

} // namespace

void CMediaSoundPullSocket::PushSoundTo(const TRackPtr<CMediaSoundPushSocket>& push, SInt32 stepBytes,
                                        Progress* progress) {
    if (!push || stepBytes <= 0 || push->GetTraits().channels != fTraits.channels) LException::Throw(-50);
    const CMediaSoundTraits& to = push->GetTraits();
    const bool sameForm = to.sampleType == fTraits.sampleType && to.sampleRate == fTraits.sampleRate;
    // Nonpositive rates also take the plain route, which keeps them out of the rate division
    // below. Past this point both sample sizes are nonzero.
    if (sameForm || !Convertible(to.sampleType) || !Convertible(fTraits.sampleType) || to.sampleRate <= 0 ||
        fTraits.sampleRate <= 0) {
        PushDataTo(TRackPtr<CDataPushSocket>(push), stepBytes, progress);
        return;
    }
    const SInt32 frameSize = GetFrameSize();
    // Rounds up to whole frames, so even a tiny step reads one: with 4-byte frames, 4096 bytes
    // give 1024 frames and 4097 give 1025.
    const SInt32 framesPerStep = (stepBytes - 1) / frameSize + 1;
    const size_t channels = size_t(fTraits.channels);
    const SInt32 inSize = CMediaSoundTraits::SampleSize(fTraits.sampleType);
    const SInt32 outSize = CMediaSoundTraits::SampleSize(to.sampleType);
    std::vector<UInt8> raw(size_t(framesPerStep) * size_t(frameSize)), converted;
    std::vector<double> samples, resampled;
    RateStep rate(fTraits.channels, double(fTraits.sampleRate) / double(to.sampleRate));
    for (;;) {
        const SInt32 got = Read(raw.data(), framesPerStep, kCurrentPosition);
        if (got > 0) {
            samples.resize(size_t(got) * channels);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = ToDouble(&raw[i * size_t(inSize)], fTraits.sampleType);
            const std::vector<double>* out = &samples;
            if (to.sampleRate != fTraits.sampleRate) {
                rate.Run(samples, size_t(got), resampled);
                out = &resampled;
            }
            converted.resize(out->size() * size_t(outSize));
            for (size_t i = 0; i < out->size(); ++i)
                FromDouble((*out)[i], &converted[i * size_t(outSize)], to.sampleType);
            // Resampling a short step can yield no frame at all; nothing is written then, and the
            // loop goes on.
            if (!out->empty()) push->Write(converted.data(), SInt32(out->size() / channels), kCurrentPosition);
        }
        if (progress) progress->Advance(got);
        // A read shorter than asked for is taken as the end, after its frames have been written.
        if (got < framesPerStep) break;
    }
    push->Flush(false);
}
