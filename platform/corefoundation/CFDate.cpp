// CFDate.
#include "corefoundation/CFDate.h"
#include "corefoundation/CFInternal.h"

#include <cmath>
#include <cstdio>
#include <ctime>

struct __CFDate : CFObject {
    CFAbsoluteTime time;
    explicit __CFDate(CFAbsoluteTime t);
};

namespace {

void FinalizeDate(CFObject* object) {
    delete static_cast<__CFDate*>(object);
}

bool EqualDates(const CFObject* a, const CFObject* b) {
    return static_cast<const __CFDate*>(a)->time == static_cast<const __CFDate*>(b)->time;
}

CFHashCode HashDate(const CFObject* object) {
    return CFHashCode(SInt64(static_cast<const __CFDate*>(object)->time));
}

std::u16string DescribeDate(const CFObject* object) {
    double seconds = std::floor(static_cast<const __CFDate*>(object)->time + kCFAbsoluteTimeIntervalSince1970);
    time_t t = time_t(seconds);
    struct tm parts {};
    gmtime_r(&t, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d +0000", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return ASCIIToUTF16(text);
}

constexpr CFRuntimeClass kDateClass = {"CFDate", FinalizeDate, EqualDates, HashDate, DescribeDate};

}  // namespace

__CFDate::__CFDate(CFAbsoluteTime t) : CFObject(&kDateClass, kCFInternalDateTypeID), time(t) {}

CFAbsoluteTime CFAbsoluteTimeGetCurrent() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 + double(now.tv_nsec) / 1e9;
}

CFTypeID CFDateGetTypeID() {
    return kCFInternalDateTypeID;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) {
    return new __CFDate(at);
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) {
    return theDate ? theDate->time : 0;
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) {
    return CFDateGetAbsoluteTime(theDate) - CFDateGetAbsoluteTime(otherDate);
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) {
    CFAbsoluteTime a = CFDateGetAbsoluteTime(theDate), b = CFDateGetAbsoluteTime(otherDate);
    return a < b ? kCFCompareLessThan : a > b ? kCFCompareGreaterThan : kCFCompareEqualTo;
}
