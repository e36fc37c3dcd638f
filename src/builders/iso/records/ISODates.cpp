/*
 * Converts the program's dates to the two ISO 9660 date forms and back. Writing splits the seconds
 * into a CivilTime with FromMacSeconds, then fills digits or bytes; reading fills a CivilTime from
 * the field and lets ToMacSeconds check and recombine it. The calendar steps count days from 1970,
 * so kDays1904 shifts them to the program's starting point.
 */
#include "src/builders/iso/records/ISODates.h"

#include "src/builders/iso/records/ISOUtils.h"

#include <cstdint>

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kLastMacSecond = 0xFFFFFFFF;

struct CivilTime {
    std::int64_t year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// Days from 1970-01-01 to a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // The year is taken to start in March, so a leap day falls at its end and one formula covers
    // the month lengths. For 1 January 1904 this gives year 1903, dayOfYear 306, dayOfEra 110973
    // and the result -24107.
    year -= month <= 2;
    std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    std::int64_t yearOfEra = year - era * 400;
    std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, CivilTime& time) {
    days += 719468;
    std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    std::int64_t dayOfEra = days - era * 146097;
    // The divisions take out leap days, so the last day of a leap year does not spill into the
    // next: day 1460 gives (1460 - 1) / 365 = 3, day 1461 gives 4.
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    time.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    time.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    time.year = yearOfEra + era * 400 + (time.month <= 2);
}

const std::int64_t kDays1904 = DaysFromCivil(1904, 1, 1);

CivilTime FromMacSeconds(unsigned long seconds) {
    CivilTime time;
    // Only the low 32 bits count where unsigned long is wider; the last second, 0xFFFFFFFF, is 6
    // February 2040, 06:28:15.
    std::int64_t total = std::int64_t(seconds & 0xFFFFFFFF);
    CivilFromDays(kDays1904 + total / kSecondsPerDay, time);
    std::int64_t inDay = total % kSecondsPerDay;
    time.hour = int(inDay / 3600);
    time.minute = int(inDay / 60 % 60);
    time.second = int(inDay % 60);
    return time;
}

bool IsValid(const CivilTime& time) {
    return time.month >= 1 && time.month <= 12 && time.day >= 1 && time.day <= 31 && time.hour <= 23 &&
           time.minute <= 59 && time.second <= 59;
}

unsigned long ToMacSeconds(const CivilTime& time) {
    // The 0 given here is also midnight on 1 January 1904, so callers cannot tell the two apart.
    // An unset field has month 0 and ends here.
    if (!IsValid(time) || time.year < 1904) return 0;
    std::int64_t days = DaysFromCivil(time.year, time.month, time.day) - kDays1904;
    std::int64_t seconds = days * kSecondsPerDay + time.hour * 3600 + time.minute * 60 + time.second;
    return static_cast<unsigned long>(seconds > kLastMacSecond ? kLastMacSecond : seconds);
}

} // namespace

void MakeISODateTime(ISODateTime* date, unsigned long seconds) {
    CivilTime time = FromMacSeconds(seconds);
    NumToFilledString(long(time.year), date->year, 4);
    NumToFilledString(time.month, date->month, 2);
    NumToFilledString(time.day, date->day, 2);
    NumToFilledString(time.hour, date->hour, 2);
    NumToFilledString(time.minute, date->minute, 2);
    NumToFilledString(time.second, date->second, 2);
    NumToFilledString(0, date->hundredths, 2);
    date->offset = 0;
}

unsigned long GetISODateTime(const ISODateTime* date) {
    CivilTime time;
    time.year = CharsToNum(date->year, 4);
    time.month = int(CharsToNum(date->month, 2));
    time.day = int(CharsToNum(date->day, 2));
    time.hour = int(CharsToNum(date->hour, 2));
    time.minute = int(CharsToNum(date->minute, 2));
    time.second = int(CharsToNum(date->second, 2));
    return ToMacSeconds(time);
}

void Mac2ISODate(unsigned long seconds, unsigned char* date) {
    CivilTime time = FromMacSeconds(seconds);
    // FromMacSeconds gives years 1904 to 2040, so this byte holds 4 to 140.
    date[0] = UInt8(time.year - 1900);
    date[1] = UInt8(time.month);
    date[2] = UInt8(time.day);
    date[3] = UInt8(time.hour);
    date[4] = UInt8(time.minute);
    date[5] = UInt8(time.second);
    date[6] = 0;
}

unsigned long ISO2MacDate(const unsigned char* date) {
    // Byte 0 can reach 2155, past the 32-bit range, where ToMacSeconds caps the result; a value
    // below 4 gives 0.
    CivilTime time{1900 + date[0], date[1], date[2], date[3], date[4], date[5]};
    return ToMacSeconds(time);
}
