#include "src/media/streams/TMediaSettings.h"

#include "base/Clock.h"
#include "base/DateTimeUtils.h"
#include "src/foundation/system/CPreferences.h"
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
        return std::clamp((rate + kVCDVideoRate - 1) / kVCDVideoRate, 1L, 2L);
    } catch (...) {
        return 1;
    }
}

// The "tv format" preference, read from the store beneath the application's
// preferences object and with its rule: unset, the format follows where the
// machine is (PAL from four hours west of GMT to three hours east).
MediaSettingsVideoStandard TMediaSettings::GetPreferredStandard() {
    long format = 0;
    CPreferences::RestoreNamedSInt32(format, TCFString("tv format"));
    if (format == 0) {
        UInt32 utc = UInt32(CurrentClock().WallNanos() / 1000000000 + kMacEpochOffset);
        UInt32 local = utc;
        ConvertUTCToLocalTime(utc, &local);
        long offset = long(SInt64(local) - SInt64(utc));
        format = offset >= -4 * 3600 && offset <= 3 * 3600 ? 2 : 1;
    }
    return format >= 2 ? mediaSettingsVideoStandard_PAL : mediaSettingsVideoStandard_NTSC;
}
