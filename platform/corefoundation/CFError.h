// CFError: a domain, a code and an optional description, handed back by the
// calls that can fail for a reason worth telling (property lists).
#pragma once

#include "corefoundation/CFBase.h"

extern const CFStringRef kCFErrorDomainPOSIX;
extern const CFStringRef kCFErrorDomainOSStatus;
extern const CFStringRef kCFErrorDomainCocoa;
extern const CFStringRef kCFErrorLocalizedDescriptionKey;

using CFDictionaryRef = const struct __CFDictionary*;

CFTypeID CFErrorGetTypeID();
// userInfo may be null; kCFErrorLocalizedDescriptionKey in it gives the description.
CFErrorRef CFErrorCreate(CFAllocatorRef allocator, CFStringRef domain, CFIndex code, CFDictionaryRef userInfo);
CFStringRef CFErrorGetDomain(CFErrorRef error);
CFIndex CFErrorGetCode(CFErrorRef error);
CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef error);     // never null
CFStringRef CFErrorCopyDescription(CFErrorRef error);      // never null
