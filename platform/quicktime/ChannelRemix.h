// How libswresample spreads channels: a mono source reaches every channel of
// the output at the level it has. The library's own matrix would place it in
// the centre, 3 dB quieter on each side.
#pragma once

extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

// Between swr_alloc_set_opts2 and swr_init; 0 or a negative FFmpeg error.
int SetWholeMonoMatrix(SwrContext* resampler, const AVChannelLayout& in, const AVChannelLayout& out);
