/*
 * Wraps a freshly made CFNumber in the base holder.
 */
#include "src/foundation/core/LCFNumber.h"

#include "src/foundation/core/cf_bad_create.h"

LCFNumber::LCFNumber(long value, CFAllocatorRef allocator) {
    SInt32 value32 = static_cast<SInt32>(value);
    CFNumberRef number = CFNumberCreate(allocator, kCFNumberSInt32Type, &value32);
    if (!number) throw cf_bad_create();
    AdoptTypeRef(number);
    // AdoptTypeRef took a count of its own; this gives back the creation's.
    CFRelease(number);
}
