// Helpers for the CoreFoundation tests: an owning holder and string text.
#pragma once

#include "corefoundation/CoreFoundation.h"

#include <string>

// Releases the object it holds when it goes away.
template <typename Ref>
class CFHolder {
public:
    CFHolder(Ref ref = nullptr) : ref_(ref) {}
    ~CFHolder() {
        if (ref_)
            CFRelease(ref_);
    }
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    Ref get() const { return ref_; }
    operator Ref() const { return ref_; }

private:
    Ref ref_;
};

// The string's text as UTF-8 ("<null>" for null).
inline std::string Text(CFStringRef string) {
    if (string == nullptr)
        return "<null>";
    char buffer[4096];
    if (!CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return "<unconvertible>";
    return buffer;
}

inline CFStringRef MakeUTF8(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}
