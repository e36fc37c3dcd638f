/*
 * Computes a two-part linear envelope and applies it to either edge of a buffer in place.
 * NeedsFade tests samples against the envelope as a limit, and DoFade uses the same envelope as a
 * gain, both counting frames inward from the edge.
 */
#include "src/audio/extraction/AudioFades.h"

#include "base/FixMath.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr long kFadeFrames = 20;
constexpr long kRiseFrames = 10;
constexpr SInt32 kRiseTop = 23169;
constexpr SInt32 kFullScale = 32767;

// The frame's left sample: frame i counted from the faded end.
short* FrameAt(short* frames, long count, bool atBegin, long i) {
    // Two shorts make a frame; at the end of a buffer, i = 0 is the last frame, at 2 * (count -
    // 1).
    return frames + 2 * (atBegin ? i : count - 1 - i);
}

long FadedFrames(long count) {
    return std::clamp(count, 0L, kFadeFrames);
}

} // namespace

SInt32 FadeEnvelope(long frame) {
    // Fixed-point steps of about 2316.9 give 11584 at frame 5. The second part adds about 959.8 a
    // frame from 23169, reaching 31807 at frame 19.
    if (frame < kRiseFrames) return FixMul(FixDiv(kRiseTop, kRiseFrames), Fixed(frame) * fixed1) >> 16;
    Fixed step = FixDiv(kFullScale - kRiseTop, kRiseFrames);
    return kRiseTop + (FixMul(step, Fixed(frame - kRiseFrames) * fixed1) >> 16);
}

bool NeedsFade(short* frames, long count, unsigned char atBegin) {
    for (long i = 0; i < FadedFrames(count); ++i) {
        const short* frame = FrameAt(frames, count, atBegin, i);
        // The limit at frame 0 is 0, so a nonzero sample there is enough.
        SInt32 limit = FadeEnvelope(i);
        if (std::abs(SInt32(frame[0])) > limit || std::abs(SInt32(frame[1])) > limit) return true;
    }
    return false;
}

void DoFade(short* frames, long count, unsigned char atBegin) {
    for (long i = 0; i < FadedFrames(count); ++i) {
        short* frame = FrameAt(frames, count, atBegin, i);
        Fract gain = FracDiv(FadeEnvelope(i), kFullScale);
        frame[0] = short(FracMul(frame[0], gain));
        frame[1] = short(FracMul(frame[1], gain));
    }
}

bool NeedsFadeInAtBegin(short* frames, long count) { return NeedsFade(frames, count, true); }

bool NeedsFadeOutAtEnd(short* frames, long count) { return NeedsFade(frames, count, false); }

bool DoFadeInAtBegin(short* frames, long count) {
    if (!NeedsFade(frames, count, true)) return false;
    DoFade(frames, count, true);
    return true;
}

bool DoFadeOutAtEnd(short* frames, long count) {
    if (!NeedsFade(frames, count, false)) return false;
    DoFade(frames, count, false);
    return true;
}
