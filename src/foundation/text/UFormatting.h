// Byte counts as the sizes a user reads. A kilobyte is 1024 bytes, a
// megabyte 2^20, a gigabyte 2^30, a terabyte 2^40. Numbers are written in the
// C locale; the unit texts are items of 'STR#' 1500, and the unit arguments
// below are those item numbers.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/text/TCFString.h"

inline constexpr short kUnitStringsID = 1500;
enum : short {
    kTerabytesUnit = 1,
    kGigabytesUnit = 2,
    kMegabytesUnit = 3,
    kKilobytesUnit = 4,
    kBytesUnit = 5,
};

// x with decimals digits after the point, then the unit text.
TCFString BytesDoubleToString(double x, short decimals, short unit);
// bytes in gigabytes (unit 2), megabytes (3), kilobytes (4), else as counted.
TCFString BytesToString(unsigned long bytes, short decimals, short unit);
// bytes in terabytes (unit 1), gigabytes (2), megabytes (3) or kilobytes (4).
TCFString BytesToString(Int64 bytes, short decimals, short unit);
TCFString BytesToMBString(unsigned long bytes, short decimals);
TCFString BytesToMBString(Int64 bytes, short decimals);
// Whole kilobytes, truncated toward zero.
TCFString BytesToKBString(long bytes);
// Megabytes from 1 MB (whole ones without decimals), bytes below 10 KB,
// kilobytes between.
TCFString BytesToSmartMBString(unsigned long bytes);
// The same with terabytes and gigabytes; bytes below 10 KB only when
// showBytes, else kilobytes.
TCFString BytesToSmartMBString(Int64 bytes, bool showBytes);
// A count of 512-byte blocks in megabytes.
TCFString Blocks512ToMBString(unsigned long blocks, short decimals);
