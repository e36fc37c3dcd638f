// The international utilities' date and time texts, as the system's US
// English resources write them.
#pragma once

#include "base/MacTypes.h"

enum DateForm : SInt8 { shortDate = 0, longDate = 1, abbrevDate = 2 };

// dateTime counts local seconds since 1904. The short form is
// "month/day/year" with two year digits ("1/5/04"), the abbreviated form
// "Mon, Jan 5, 2004" and the long form "Monday, January 5, 2004".
// intlHandle names other international resources; only the system's own
// (null) exist.
void DateString(long dateTime, DateForm longFlag, Str255 result, Handle intlHandle);
// "3:07 PM", or "3:07:09 PM" with the seconds.
void TimeString(long dateTime, Boolean wantSeconds, Str255 result, Handle intlHandle);
