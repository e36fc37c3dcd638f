#include "text/DateStrings.h"

#include "base/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// The seconds are local time already: they are broken down as they stand.
std::tm Parts(long dateTime) {
    std::time_t time = std::time_t(UInt32(dateTime)) - std::time_t(kMacEpochOffset);
    std::tm parts{};
    gmtime_r(&time, &parts);
    return parts;
}

void ToPascal(const char* text, Str255 result) {
    size_t length = std::min<size_t>(std::strlen(text), 255);
    result[0] = UInt8(length);
    std::memcpy(result + 1, text, length);
}

} // namespace

void DateString(long dateTime, DateForm longFlag, Str255 result, Handle /*intlHandle*/) {
    std::tm parts = Parts(dateTime);
    char text[64];
    int year = parts.tm_year + 1900;
    switch (longFlag) {
    case shortDate:
        std::snprintf(text, sizeof text, "%d/%d/%02d", parts.tm_mon + 1, parts.tm_mday, year % 100);
        break;
    case abbrevDate:
        std::snprintf(text, sizeof text, "%.3s, %.3s %d, %d", kDays[parts.tm_wday], kMonths[parts.tm_mon],
                      parts.tm_mday, year);
        break;
    default:
        std::snprintf(text, sizeof text, "%s, %s %d, %d", kDays[parts.tm_wday], kMonths[parts.tm_mon],
                      parts.tm_mday, year);
        break;
    }
    ToPascal(text, result);
}

void TimeString(long dateTime, Boolean wantSeconds, Str255 result, Handle /*intlHandle*/) {
    std::tm parts = Parts(dateTime);
    int hour = parts.tm_hour % 12 == 0 ? 12 : parts.tm_hour % 12;
    const char* half = parts.tm_hour < 12 ? "AM" : "PM";
    char text[32];
    if (wantSeconds)
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour, parts.tm_min, parts.tm_sec, half);
    else
        std::snprintf(text, sizeof text, "%d:%02d %s", hour, parts.tm_min, half);
    ToPascal(text, result);
}
