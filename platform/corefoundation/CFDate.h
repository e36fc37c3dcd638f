// CFDate: a point in time as seconds since 1 January 2001 00:00:00 GMT.
#pragma once

#include "corefoundation/CFBase.h"

using CFTimeInterval = double;
using CFAbsoluteTime = CFTimeInterval;

// Seconds between 1 January 1970 and 1 January 2001.
inline constexpr CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent();

using CFDateRef = const struct __CFDate*;

CFTypeID CFDateGetTypeID();
CFDateRef CFDateCreate(CFAllocatorRef allocator, CFAbsoluteTime at);
CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate);
CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate);
CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void* context);
