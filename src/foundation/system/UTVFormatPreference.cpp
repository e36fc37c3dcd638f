/*
 * Answers which television format to use: the stored preference, or a choice by the machine's time
 * zone when that is 0.
 */
#include "src/foundation/system/UTVFormatPreference.h"

#include "base/Clock.h"
#include "base/DateTimeUtils.h"
#include "src/foundation/system/CPreferences.h"

short UTVFormatPreference::Get() {
    long format = 0;
    CPreferences::RestoreNamedSInt32(format, TCFString("tv format"));
    if (format == 0) return ForGMTOffset(GMTOffset());
    return short(format > kPAL ? kPAL : format);
}

short UTVFormatPreference::ForGMTOffset(long offset) {
    return offset >= -4 * 3600 && offset <= 3 * 3600 ? kPAL : kNTSC;
}

// The machine's offset from GMT now, in seconds (east positive).
long UTVFormatPreference::GMTOffset() {
    UInt32 utc = UInt32(CurrentClock().WallNanos() / 1000000000 + kMacEpochOffset);
    UInt32 local = utc;
    ConvertUTCToLocalTime(utc, &local);
    // Subtracted as signed 64-bit values: west of GMT local is the smaller, and a UInt32
    // difference would wrap.
    return long(SInt64(local) - SInt64(utc));
}
