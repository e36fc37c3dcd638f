/*
 * Gathers written samples into frames of 1536, encodes each one and pushes the bytes to the
 * target. Write passes full frames to EncodeFrame and keeps the remainder in fBuffer, where the
 * next Write continues. A final Flush, also made by the destructor, pads that remainder with
 * silence through Write itself.
 */
#include "src/media/conversion/CAC3EncoderSocket.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <utility>

namespace {

constexpr SInt32 kMissingCodecErr = -4960;

CMediaSoundTraits EncoderTraits(int sampleRate, int channels) {
    CMediaSoundTraits traits;
    traits.sampleType = CMediaSoundTraits::kFloat64;
    // Any count but 1 is taken as stereo here, while the codec still receives the caller's own
    // number through fChannelArgument.
    traits.channels = channels == 1 ? 1 : 2;
    traits.sampleRate = sampleRate;
    return traits;
}

} // namespace

CAC3EncoderSocket::CAC3EncoderSocket(const TRackPtr<CDataPushSocket>& target, int sampleRate, int channels,
                                     int kbitRate, bool flag)
    : CMediaSoundPushSocket(EncoderTraits(sampleRate, channels)), fTarget(target), fChannelArgument(channels),
      fKbitRate(kbitRate), fFlag(flag) {
    if (!fTarget || fTarget->GetFrameSize() != 1) LException::Throw(-50);
    if (!fCodec.IsBound()) LException::Throw(kMissingCodecErr);
    fBuffer.resize(size_t(kFrameSamples) * size_t(GetTraits().channels));
    fCodec.Init();
}

CAC3EncoderSocket::~CAC3EncoderSocket() {
    // While an exception unwinds the stack, the unfinished frame is dropped instead of encoded.
    // Otherwise errors of the last flush are swallowed, because a destructor must not throw; a
    // caller who needs them calls Flush(true) first.
    if (std::uncaught_exceptions() > 0) return;
    try {
        Flush(true);
    } catch (...) {
    }
}

void CAC3EncoderSocket::Write(const void* samples, SInt32 frames, SInt32 position) {
    if (position != kCurrentPosition && position != fPosition) LException::Throw(-50);
    const size_t channels = size_t(GetTraits().channels);
    const double* in = static_cast<const double*>(samples);
    while (frames > 0) {
        const SInt32 take = std::min(frames, kFrameSamples - fBuffered);
        // A whole frame is encoded straight from the caller's memory, but only with an empty
        // buffer, or samples would leave out of order. Writing 2000 frames encodes 1536 at once
        // and buffers 464; a final flush then adds 1072 of silence.
        if (fBuffered == 0 && take == kFrameSamples && in) {
            EncodeFrame(in);
        } else {
            double* at = fBuffer.data() + size_t(fBuffered) * channels;
            if (in) std::memcpy(at, in, size_t(take) * channels * sizeof(double));
            else std::fill(at, at + size_t(take) * channels, 0.0);
            fBuffered += take;
            if (fBuffered == kFrameSamples) {
                EncodeFrame(fBuffer.data());
                fBuffered = 0;
            }
        }
        if (in) in += size_t(take) * channels;
        frames -= take;
        fPosition += take;
    }
}

void CAC3EncoderSocket::EncodeFrame(const double* samples) {
    unsigned char out[kOutputBytes];
    long length = kOutputBytes;
    const int stride = GetTraits().channels;
    const double* second = stride > 1 ? samples + 1 : nullptr;
    if (int16_t err = fCodec.Encode(fChannelArgument, samples, second, stride, GetTraits().sampleRate, fFlag ? 1 : 0,
                                    fKbitRate, out, &length))
        LException::Throw(err);
    // The bytes of each 16-bit word are exchanged before they go to the target, so the stream's
    // byte order is settled here and not by the codec.
    for (long i = 0; i + 1 < length; i += 2)
        std::swap(out[i], out[i + 1]);
    if (length > 0) fTarget->Write(out, SInt32(length), kCurrentPosition);
}

void CAC3EncoderSocket::Flush(bool final) {
    // A flush that is not final leaves a partial frame buffered, since padding it would put
    // silence in the middle of the sound.
    if (final && fBuffered > 0) Write(nullptr, kFrameSamples - fBuffered, kCurrentPosition);
    fTarget->Flush(final);
}
