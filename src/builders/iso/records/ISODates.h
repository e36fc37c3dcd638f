// The two date forms of ISO 9660, from and to the program's dates (seconds
// since 1904 in local time). Both are written as local time with a zone
// offset of 0, and the offset is not read back.
#pragma once

#include "base/MacTypes.h"

// The 17-byte form of the volume descriptors: year (4 digits), month, day,
// hour, minute, second and hundredths (2 digits each), then the offset byte.
struct ISODateTime {
    char year[4];
    char month[2];
    char day[2];
    char hour[2];
    char minute[2];
    char second[2];
    char hundredths[2];
    SInt8 offset;
};
static_assert(sizeof(ISODateTime) == 17);

// Hundredths "00" and offset 0.
void MakeISODateTime(ISODateTime* date, unsigned long seconds);
// The hundredths and the offset are ignored. A date that is not set (all
// zeros) or not valid gives 0; a date past the end of the 32-bit range gives
// its last second.
unsigned long GetISODateTime(const ISODateTime* date);

// The 7-byte form of directory records: years since 1900, month, day, hour,
// minute, second, offset.
void Mac2ISODate(unsigned long seconds, unsigned char* date);
unsigned long ISO2MacDate(const unsigned char* date);
