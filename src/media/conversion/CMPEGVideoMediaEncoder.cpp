/*
 * Translates video settings into the codes that MPEG sequence headers use for aspect and rate.
 */
#include "src/media/conversion/CMPEGVideoMediaEncoder.h"

long CMPEGVideoMediaEncoder::AspectRatioIndexOf(const TMediaSettingsVideo& settings) {
    if (settings.format == mediaSettingsVideoFormat_MPEG2) return 2;
    return settings.standard == mediaSettingsVideoStandard_NTSC ? 12 : 8;
}

long CMPEGVideoMediaEncoder::PictureRateIndexOf(const TMediaSettingsVideo& settings) {
    // The index is the code itself and the match is exact: 29970 gives 4, 12000 gives 0.
    static const SInt32 kRates[] = {0, 23976, 24000, 25000, 29970, 30000, 50000, 59940};
    for (long i = 1; i < long(sizeof kRates / sizeof kRates[0]); ++i)
        if (kRates[i] == settings.frameRate) return i;
    return 0;
}
