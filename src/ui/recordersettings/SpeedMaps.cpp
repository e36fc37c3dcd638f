/*
 * Works on speed maps, in which bit speed - 1 stands for a speed, and words the state of the
 * medium. Speed2MenuItem and MenuItem2Speed convert between a speed and its position among the set
 * bits, counted from 1.
 */
#include "src/ui/recordersettings/SpeedMaps.h"

#include "src/recording/CRecorder.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/ui/recordersettings/CRecorderMediaInfo.h"
#include "src/ui/recordersettings/CRecorderSettings.h"
#include "src/ui/recordersettings/UDiscInfo.h"

#include <bit>

namespace {

TCFString Text(const char* utf8) { return TCFString(utf8, kCFStringEncodingUTF8); }

} // namespace

// An empty map gives 1, not 0, so a caller can shift by MaxSpeed - 1.
short MaxSpeed(UInt64 map) { return map ? short(64 - std::countl_zero(map)) : 1; }

short CountSpeedsInMap(UInt64 map) { return short(std::popcount(map)); }

short Speed2MenuItem(short speed, UInt64 map) {
    if (speed == CRecorderSettings::kMaximumSpeed)
        return 1;
    if (speed <= 0)
        return 0;
    // In a map of 4, 8 and 16, speed 8 keeps the lowest eight bits and counts two. Shifting by 64
    // is undefined, hence the separate case.
    const UInt64 upTo = speed >= 64 ? ~UInt64(0) : (UInt64(1) << speed) - 1;
    return short(std::popcount(map & upTo));
}

short MenuItem2Speed(short position, UInt64 map) {
    short seen = 0;
    for (short speed = 1; speed <= MaxSpeed(map); ++speed) {
        if (MapHasSpeed(map, speed) && ++seen == position)
            return speed;
    }
    // A position past the last speed, or below 1, means the fastest.
    return CRecorderSettings::kMaximumSpeed;
}

UInt64 GetSpeedMapExclusiveMode() {
    UInt64 map = 0;
    {
        // The block ends the hold on the device as soon as the map is read.
        StAcquireDevice held(gRecorder->GetDeviceRef(), true);
        unsigned char mediaType = 0;
        map = UInt64(gRecorder->GetMediaSpeedMap(mediaType));
    }
    // Speed 1 stands in for an empty answer, as CalculateSpeedMap takes 0 to mean the medium was
    // not asked.
    return map ? map : 1;
}

TCFString BuildMediaInfoString(const CRecorderMediaInfo& info) {
    switch (info.TestUnitReadyResult) {
    case kUnitReady: {
        TCFString name = UDiscInfo::GetMediumTypeString(
            UDiscInfo::DeriveMediumType(info.MediaType, info.IsWritable, info.IsErasable));
        if (info.IsBlank)
            return Text("Blank ") + name;
        return info.IsWritable ? name : name + Text(" - Not writable");
    }
    case kUnitNoMedium:
        return Text("Tray open");
    case kUnitError:
    case kUnitMediumChanged:
        return Text("No disc");
    case kUnitBusy:
        return Text("Waiting…");
    default:
        return TCFString();
    }
}
