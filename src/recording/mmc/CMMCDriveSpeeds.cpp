// Write speeds of the MMC recorder: the speed map from the description and
// the capabilities page, the speeds the medium in the drive allows, SET CD
// SPEED and the current write speed.
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

namespace {

// SET CD SPEED's request for the drive's optimum.
constexpr short kOptimumSpeed = -1;
// USB drives of the first kind are not offered more than 4x.
constexpr UInt64 kUSBSpeeds = 0x0F;

} // namespace

long long CMMCDrive::GetSpeedMap() {
    UInt64 map = fSpeedMap;
    if (OnUSBBus())
        map &= kUSBSpeeds;
    return (long long)map;
}

short CMMCDrive::SetSpeed(short speed, short mediaType, Boolean optimumWriteSpeedControl) {
    short result = IsDVDMedia(UInt8(mediaType)) ? UMMC::SetDVDWriteSpeed(fDevice, speed)
                                                : UMMC::SetCDWriteSpeed(fDevice, speed, optimumWriteSpeedControl);
    return HandleSCSIError(result, false);
}

short CMMCDrive::CurrentWriteSpeed(short mediaType) {
    tCDCapabilitiesAndStatusPage page;
    if (UMMC::GetCapabilitiesAndStatusPage(fDevice, page) != 0)
        return 0;
    bool dvd = mediaType == kMediaDVDMinusR || mediaType == kMediaDVDPlusR;
    return dvd ? DVDToRealSpeed(page.CurrentWriteSpeed()) : MMCToRealSpeed(page.CurrentWriteSpeed());
}

// The speeds the drive accepts with this medium: every speed of the map,
// 1x or even, that the drive then reports as its current write speed.
long long CMMCDrive::GetMediaSpeedMap(unsigned char& mediaType) {
    mediaType = UInt8(GetMediaType());
    UInt64 map = 0;
    if (SetSpeed(kOptimumSpeed, mediaType, true) == 0) {
        short current = CurrentWriteSpeed(mediaType);
        if (current >= 1 && current <= 64)
            map |= UInt64(1) << (current - 1);
        for (short speed = short(current - 1); speed >= 1; --speed) {
            if (!HasSpeed(speed) || (speed != 1 && speed % 2 != 0))
                continue;
            if (SetSpeed(speed, mediaType, true) == 0 && CurrentWriteSpeed(mediaType) == speed)
                map |= UInt64(1) << (speed - 1);
        }
        SetSpeed(kOptimumSpeed, mediaType, true);
    }
    if (map == 0)
        return GetSpeedMap();
    if (OnUSBBus())
        map &= kUSBSpeeds;
    return (long long)map;
}
