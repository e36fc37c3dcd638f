#include "src/media/conversion/CMPEGVideoMediaEncoder.h"

long CMPEGVideoMediaEncoder::GetAspectRatioIndex() const {
    if (fSettings.format == mediaSettingsVideoFormat_MPEG2) return 2;
    return fSettings.standard == mediaSettingsVideoStandard_NTSC ? 12 : 8;
}

long CMPEGVideoMediaEncoder::GetPictureRateIndex() const {
    static const SInt32 kRates[] = {0, 23976, 24000, 25000, 29970, 30000, 50000, 59940};
    for (long i = 1; i < long(sizeof kRates / sizeof kRates[0]); ++i)
        if (kRates[i] == fSettings.frameRate) return i;
    return 0;
}
