#include "base/DateTimeUtils.h"

#include "base/Clock.h"

#include <ctime>

OSStatus ConvertUTCToLocalTime(UInt32 utcSeconds, UInt32* localSeconds) {
    time_t unixSeconds = time_t(SInt64(utcSeconds) - kMacEpochOffset);
    struct tm local;
    localtime_r(&unixSeconds, &local);
    *localSeconds = UInt32(SInt64(utcSeconds) + local.tm_gmtoff);
    return noErr;
}
