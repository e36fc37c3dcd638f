// Short fades at the edges of a track's audio, so that a track that starts or
// stops at a loud sample does not click: over 20 frames the gain rises from 0
// to about 0.707 in ten frames, then toward 1 in ten more. Frames are 16-bit
// stereo samples (left, right) in the host's byte order; callers pass one
// sector (588 frames). Fewer than 20 frames are faded as far as they go.
#pragma once

#include "base/MacTypes.h"

// The envelope's gain of frame i (0 .. 19) out of 32767.
SInt32 FadeEnvelope(long frame);

// Whether any sample of the 20 frames at that end lies above the envelope.
bool NeedsFade(short* frames, long count, unsigned char atBegin);
// Scales both samples of each of the 20 frames at that end by the envelope.
void DoFade(short* frames, long count, unsigned char atBegin);

bool NeedsFadeInAtBegin(short* frames, long count);
bool NeedsFadeOutAtEnd(short* frames, long count);
// Fade only when needed; answer whether they did.
bool DoFadeInAtBegin(short* frames, long count);
bool DoFadeOutAtEnd(short* frames, long count);
