// CFError.
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFError.h"
#include "corefoundation/CFInternal.h"

#include <string>

struct __CFError : CFObject {
    CFStringRef domain;
    CFIndex code;
    CFDictionaryRef userInfo;
    __CFError(CFStringRef d, CFIndex c, CFDictionaryRef info);
};

namespace {

void FinalizeError(CFObject* object) {
    __CFError* error = static_cast<__CFError*>(object);
    CFRelease(error->domain);
    CFRelease(error->userInfo);
    delete error;
}

bool EqualErrors(const CFObject* a, const CFObject* b) {
    const __CFError* x = static_cast<const __CFError*>(a);
    const __CFError* y = static_cast<const __CFError*>(b);
    return x->code == y->code && CFEqual(x->domain, y->domain) && CFEqual(x->userInfo, y->userInfo);
}

std::u16string DescribeError(const CFObject* object) {
    const __CFError* error = static_cast<const __CFError*>(object);
    std::u16string out = u"Error Domain=" + CFStringChars(error->domain) + u" Code=" +
                         ASCIIToUTF16(std::to_string(error->code).c_str());
    CFTypeRef text = CFDictionaryGetValue(error->userInfo, kCFErrorLocalizedDescriptionKey);
    if (CFIsType(text, kCFInternalStringTypeID))
        out += u" \"" + CFStringChars(static_cast<CFStringRef>(text)) + u"\"";
    return out;
}

constexpr CFRuntimeClass kErrorClass = {"CFError", FinalizeError, EqualErrors, nullptr, DescribeError};

}  // namespace

__CFError::__CFError(CFStringRef d, CFIndex c, CFDictionaryRef info)
    : CFObject(&kErrorClass, kCFInternalErrorTypeID), domain(d), code(c), userInfo(info) {}

const CFStringRef kCFErrorDomainPOSIX = CFSTR("NSPOSIXErrorDomain");
const CFStringRef kCFErrorDomainOSStatus = CFSTR("NSOSStatusErrorDomain");
const CFStringRef kCFErrorDomainCocoa = CFSTR("NSCocoaErrorDomain");
const CFStringRef kCFErrorLocalizedDescriptionKey = CFSTR("NSLocalizedDescription");

CFTypeID CFErrorGetTypeID() {
    return kCFInternalErrorTypeID;
}

CFErrorRef CFErrorCreate(CFAllocatorRef, CFStringRef domain, CFIndex code, CFDictionaryRef userInfo) {
    if (domain == nullptr)
        return nullptr;
    CFDictionaryRef info = userInfo ? CFDictionaryCreateCopy(nullptr, userInfo)
                                    : CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    return new __CFError(CFStringCreateCopy(nullptr, domain), code, info);
}

CFStringRef CFErrorGetDomain(CFErrorRef error) {
    return error ? error->domain : nullptr;
}

CFIndex CFErrorGetCode(CFErrorRef error) {
    return error ? error->code : 0;
}

CFDictionaryRef CFErrorCopyUserInfo(CFErrorRef error) {
    if (error == nullptr)
        return nullptr;
    return static_cast<CFDictionaryRef>(CFRetain(error->userInfo));
}

CFStringRef CFErrorCopyDescription(CFErrorRef error) {
    if (error == nullptr)
        return nullptr;
    CFTypeRef text = CFDictionaryGetValue(error->userInfo, kCFErrorLocalizedDescriptionKey);
    if (CFIsType(text, kCFInternalStringTypeID))
        return static_cast<CFStringRef>(CFRetain(text));
    return CFStringMakeOwned(u"The operation couldn\u2019t be completed. (" + CFStringChars(error->domain) +
                             u" error " + ASCIIToUTF16(std::to_string(error->code).c_str()) + u".)");
}
