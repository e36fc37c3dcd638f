/*
 * Derives the speed factor from the source's kind and video bit rate. A missing source, another
 * format or an exception thrown while asking all give 1.
 */
#include "src/media/streams/TMediaSettings.h"

#include "src/media/streams/CMediaSettingsSource.h"

#include <algorithm>

namespace {

constexpr long kVCDVideoRate = 1151600;

} // namespace

long TMediaSettings::GetSpeedFactor(CMediaSettingsSource* source) {
    if (!source) return 1;
    try {
        if (!source->HasVideo()) return 1;
        OSType media = source->GetMediaFormat();
        if (media != 'm1v ' && media != 'm1s ') return 1;
        if (source->GetVideoFormat() != 'm1v ') return 1;
        long rate = source->GetVideoBitRate();
        // Rounds up: 1151600 gives 1 and 1151601 gives 2. The clamp lifts a rate of 0 to 1.
        return std::clamp((rate + kVCDVideoRate - 1) / kVCDVideoRate, 1L, 2L);
    } catch (...) {
        return 1;
    }
}
