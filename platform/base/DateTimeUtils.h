// Conversions between UTC and local time in the platform's seconds since 1904.
#pragma once

#include "base/MacTypes.h"

// The local time of a UTC moment, by the time zone rules in force at that
// moment. Gives 0.
OSStatus ConvertUTCToLocalTime(UInt32 utcSeconds, UInt32* localSeconds);
