#include "quicktime/ChannelRemix.h"
#include "quicktime/FFmpegLibraries.h"

#include <vector>

int SetWholeMonoMatrix(SwrContext* resampler, const AVChannelLayout& in, const AVChannelLayout& out) {
    if (in.nb_channels != 1 || out.nb_channels < 2) return 0;
    // One row per output channel, one column for the single input.
    const std::vector<double> matrix(size_t(out.nb_channels), 1.0);
    return FFmpegLibraries::Calls().swr_set_matrix(resampler, matrix.data(), 1);
}
