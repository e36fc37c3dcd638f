// The sound exporter into memory ('spit' 'snd '): a span of a movie's first
// sound track, decoded and resampled to the exporter's sample description
// (16-bit 'twos', 1 or 2 channels, its rate), as a format 1 sound resource
// with one sampled-synthesizer modifier, one buffer command and an extended
// sound header at byte 20 (frame count at header byte 22, channels at 4,
// sample size in bits at 62, samples from 64). A movie without sound gives a
// resource of no frames. Spans asked for in order are decoded once.
#pragma once

#include "quicktime/Components.h"
#include "quicktime/Movies.h"

enum : OSType { kSoundResourceExportType = 'snd ' };

// startTime and duration in the movie's time scale.
OSErr MovieExportToHandle(ComponentInstance exporter, Handle dataH, Movie movie, Track onlyTrack,
                          TimeValue startTime, TimeValue duration);
