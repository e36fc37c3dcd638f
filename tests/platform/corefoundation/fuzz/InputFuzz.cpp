// libFuzzer harness for the CoreFoundation calls that read outside input:
// XML property lists, bytes in each encoding, URL strings and percent escapes.
// The first byte picks the reader; the rest is its input.
#include "corefoundation/CoreFoundation.h"

#include <cstddef>
#include <cstdint>

namespace {

const CFStringEncoding kEncodings[] = {
    kCFStringEncodingMacRoman, kCFStringEncodingASCII,   kCFStringEncodingISOLatin1, kCFStringEncodingWindowsLatin1,
    kCFStringEncodingUTF8,     kCFStringEncodingUTF16,   kCFStringEncodingUTF16BE,   kCFStringEncodingUTF16LE,
    kCFStringEncodingUTF32,    kCFStringEncodingUTF32BE, kCFStringEncodingUTF32LE,   kCFStringEncodingNonLossyASCII,
};

void Release(CFTypeRef object) {
    if (object)
        CFRelease(object);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t selector = data[0];
    const UInt8* bytes = data + 1;
    const CFIndex length = CFIndex(size - 1);
    switch (selector % 4) {
    case 0: {
        CFDataRef input = CFDataCreate(nullptr, bytes, length);
        CFErrorRef error = nullptr;
        CFPropertyListRef plist = CFPropertyListCreateWithData(nullptr, input, (selector >> 2) % 3, nullptr, &error);
        if (plist) {
            // What was read must write and read back equal.
            CFDataRef xml = CFPropertyListCreateData(nullptr, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
            CFPropertyListRef again = CFPropertyListCreateWithData(nullptr, xml, 0, nullptr, nullptr);
            if (xml == nullptr || again == nullptr || !CFEqual(plist, again))
                __builtin_trap();
            Release(again);
            Release(xml);
        }
        Release(plist);
        Release(error);
        Release(input);
        break;
    }
    case 1: {
        CFStringEncoding encoding = kEncodings[(selector >> 2) % (sizeof kEncodings / sizeof kEncodings[0])];
        CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, length, encoding, (selector & 0x80) != 0);
        if (s) {
            CFIndex used = 0;
            CFStringGetBytes(s, CFRangeMake(0, CFStringGetLength(s)), encoding, '?', false, nullptr, 0, &used);
            CFMutableStringRef m = CFStringCreateMutableCopy(nullptr, 0, s);
            CFStringNormalize(m, kCFStringNormalizationFormD);
            CFStringUppercase(m, nullptr);
            CFStringCompare(s, m, kCFCompareCaseInsensitive | kCFCompareNonliteral | kCFCompareNumerically);
            CFStringFindWithOptions(m, CFSTR("e"), CFRangeMake(0, CFStringGetLength(m)),
                                    kCFCompareDiacriticInsensitive | kCFCompareBackwards, nullptr);
            Release(m);
        }
        Release(s);
        break;
    }
    case 2: {
        CFURLRef url = CFURLCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF8, nullptr);
        if (url) {
            Release(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
            Release(CFURLCopyLastPathComponent(url));
            Release(CFURLCopyPathExtension(url));
            Release(CFURLCopyHostName(url));
            Release(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
        }
        Release(url);
        break;
    }
    default: {
        CFStringRef s = CFStringCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF8, false);
        if (s) {
            Release(CFURLCreateStringByReplacingPercentEscapes(nullptr, s, CFSTR("")));
            Release(CFURLCreateStringByReplacingPercentEscapes(nullptr, s, CFSTR("/%")));
            Release(CFURLCreateStringByAddingPercentEscapes(nullptr, s, nullptr, CFSTR("&"), kCFStringEncodingUTF8));
        }
        Release(s);
        break;
    }
    }
    return 0;
}
