// A CoreFoundation number holding a signed 32-bit value.
#pragma once

#include "corefoundation/CFNumber.h"
#include "src/foundation/core/LCFObject.h"

class LCFNumber : public LCFObject {
public:
    // Keeps the low 32 bits of value; throws cf_bad_create when the number
    // cannot be made.
    explicit LCFNumber(long value, CFAllocatorRef allocator = kCFAllocatorDefault);

    CFNumberRef GetNumberRef() const { return static_cast<CFNumberRef>(GetTypeRef()); }
};
