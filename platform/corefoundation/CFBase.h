// The base of the CoreFoundation stand-in: the common types, the allocator
// handles, and the calls every CF object answers (retain, release, type id,
// equality, hash, description).
//
// Every object is reference counted with an atomic count, so objects may be
// retained and released from any thread. Objects are not otherwise
// synchronised: a mutable object is used by one thread at a time.
#pragma once

#include "base/MacTypes.h"

#include <cstdarg>

using CFTypeRef = const void*;
using CFTypeID = unsigned long;
using CFOptionFlags = unsigned long;
using CFHashCode = unsigned long;
using CFIndex = long;

struct CFRange {
    CFIndex location;
    CFIndex length;
};

inline CFRange CFRangeMake(CFIndex location, CFIndex length) {
    return CFRange{location, length};
}

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

using CFComparatorFunction = CFComparisonResult (*)(const void* value1, const void* value2, void* context);

inline constexpr CFIndex kCFNotFound = -1;

// Allocators are accepted everywhere for source compatibility; every object
// is allocated from the C heap. kCFAllocatorNull as a contents deallocator
// means "never free the caller's buffer".
using CFAllocatorRef = const struct __CFAllocator*;
extern const CFAllocatorRef kCFAllocatorDefault;       // null, as on the platform
extern const CFAllocatorRef kCFAllocatorSystemDefault;
extern const CFAllocatorRef kCFAllocatorMalloc;
extern const CFAllocatorRef kCFAllocatorMallocZone;
extern const CFAllocatorRef kCFAllocatorNull;
extern const CFAllocatorRef kCFAllocatorUseContext;

CFAllocatorRef CFAllocatorGetDefault();
void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags hint);
void* CFAllocatorReallocate(CFAllocatorRef allocator, void* ptr, CFIndex newSize, CFOptionFlags hint);
void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr);

// Object references of the common kinds, declared here so that every header
// can name them.
using CFStringRef = const struct __CFString*;
using CFMutableStringRef = struct __CFString*;
using CFPropertyListRef = CFTypeRef;
using CFNullRef = const struct __CFNull*;
using CFLocaleRef = const struct __CFLocale*;   // only null (the current locale) is accepted
using CFErrorRef = struct __CFError*;

extern const CFNullRef kCFNull;
CFTypeID CFNullGetTypeID();

// The common calls. CFRelease of null is a caller error on the platform; here
// it is ignored. Objects made by CFSTR never go away: retain and release on
// them do nothing and their count reads as a large constant.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
Boolean CFEqual(CFTypeRef object1, CFTypeRef object2);
CFHashCode CFHash(CFTypeRef object);
CFStringRef CFCopyDescription(CFTypeRef object);          // owned by the caller
CFStringRef CFCopyTypeIDDescription(CFTypeID typeID);     // owned by the caller
CFTypeRef CFMakeCollectable(CFTypeRef object);            // returns object
CFAllocatorRef CFGetAllocator(CFTypeRef object);          // always kCFAllocatorDefault

// Writes the description of an object to stderr, one line.
void CFShow(CFTypeRef object);
