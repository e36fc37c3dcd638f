// CFString objects: creation, reading, changing, splitting and numbers.
// Encodings are in CFStringEncodings.cpp, formats in CFStringFormat.cpp,
// comparing and searching in CFStringCompare.cpp.
#include "corefoundation/CFArray.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"

#include <unicode/uchar.h>

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

void FinalizeString(CFObject* object) {
    delete static_cast<__CFString*>(object);
}

bool EqualStrings(const CFObject* a, const CFObject* b) {
    return static_cast<const __CFString*>(a)->chars == static_cast<const __CFString*>(b)->chars;
}

CFHashCode HashString(const CFObject* object) {
    // FNV-1a over the UTF-16 units.
    CFHashCode hash = 1469598103934665603ULL;
    for (char16_t unit : static_cast<const __CFString*>(object)->chars) {
        hash ^= CFHashCode(unit);
        hash *= 1099511628211ULL;
    }
    return hash;
}

std::u16string DescribeString(const CFObject* object) {
    return static_cast<const __CFString*>(object)->chars;
}

constexpr CFRuntimeClass kStringClass = {"CFString", FinalizeString, EqualStrings, HashString, DescribeString};

const std::u16string kEmpty;


__CFString* Mutable(CFMutableStringRef string) {
    if (string == nullptr || !string->isMutable)
        return nullptr;
    return string;
}

}  // namespace

__CFString::__CFString() : CFObject(&kStringClass, kCFInternalStringTypeID) {}

CFStringRef CFStringMakeOwned(std::u16string chars) {
    __CFString* string = new __CFString;
    string->chars = std::move(chars);
    return string;
}

CFMutableStringRef CFStringMakeMutable(std::u16string chars) {
    __CFString* string = new __CFString;
    string->chars = std::move(chars);
    string->isMutable = true;
    return string;
}

const std::u16string& CFStringChars(CFStringRef string) {
    return string ? string->chars : kEmpty;
}

std::u16string ASCIIToUTF16(const char* text) {
    std::u16string out;
    for (; *text; ++text)
        out.push_back(char16_t(UInt8(*text)));
    return out;
}

CFTypeID CFStringGetTypeID() {
    return kCFInternalStringTypeID;
}

// --- Constant strings

CFStringRef __CFStringMakeConstantString(const char* cStr) {
    if (cStr == nullptr)
        return nullptr;
    static std::mutex mutex;
    // Never destroyed, so the strings stay reachable until the program ends.
    static auto* byAddress = new std::unordered_map<const char*, CFStringRef>;
    static auto* byContent = new std::unordered_map<std::string_view, CFStringRef>;
    std::lock_guard<std::mutex> lock(mutex);
    auto found = byAddress->find(cStr);
    if (found != byAddress->end())
        return found->second;
    std::string_view content(cStr);
    CFStringRef result;
    auto same = byContent->find(content);
    if (same != byContent->end()) {
        result = same->second;
    } else {
        __CFString* string = new __CFString;
        string->immortal = true;
        bool ascii = true;
        for (char c : content)
            ascii = ascii && UInt8(c) < 0x80;
        if (ascii) {
            string->chars = ASCIIToUTF16(cStr);
            string->literal = cStr;
        } else if (!UTF8ToUTF16(cStr, content.size(), string->chars)) {
            CFDecodeBytes(reinterpret_cast<const UInt8*>(cStr), CFIndex(content.size()), kCFStringEncodingMacRoman,
                          false, string->chars);
        }
        byContent->emplace(content, string);
        result = string;
    }
    byAddress->emplace(cStr, result);
    return result;
}

// --- Creating

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) {
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0))
        return nullptr;
    std::u16string chars;
    if (!CFDecodeBytes(bytes, numBytes, encoding, isExternalRepresentation, chars))
        return nullptr;
    return CFStringMakeOwned(std::move(chars));
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(alloc, reinterpret_cast<const UInt8*>(cStr), CFIndex(std::strlen(cStr)), encoding,
                                   false);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, ConstStr255Param pStr, CFStringEncoding encoding) {
    if (pStr == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(alloc, pStr + 1, pStr[0], encoding, false);
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars, CFIndex numChars) {
    if (numChars < 0 || (chars == nullptr && numChars > 0))
        return nullptr;
    return CFStringMakeOwned(std::u16string(reinterpret_cast<const char16_t*>(chars), size_t(numChars)));
}

namespace {
// The NoCopy forms copy, then hand the caller's buffer back to its deallocator.
template <typename Pointer>
void DisposeContents(Pointer contents, CFAllocatorRef contentsDeallocator) {
    if (contents != nullptr && contentsDeallocator != kCFAllocatorNull)
        CFAllocatorDeallocate(contentsDeallocator, const_cast<void*>(static_cast<const void*>(contents)));
}
}  // namespace

CFStringRef CFStringCreateWithPascalStringNoCopy(CFAllocatorRef alloc, ConstStr255Param pStr,
                                                 CFStringEncoding encoding, CFAllocatorRef contentsDeallocator) {
    CFStringRef result = CFStringCreateWithPascalString(alloc, pStr, encoding);
    DisposeContents(pStr, contentsDeallocator);
    return result;
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef alloc, const char* cStr, CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) {
    CFStringRef result = CFStringCreateWithCString(alloc, cStr, encoding);
    DisposeContents(cStr, contentsDeallocator);
    return result;
}

CFStringRef CFStringCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes, CFIndex numBytes,
                                          CFStringEncoding encoding, Boolean isExternalRepresentation,
                                          CFAllocatorRef contentsDeallocator) {
    CFStringRef result = CFStringCreateWithBytes(alloc, bytes, numBytes, encoding, isExternalRepresentation);
    DisposeContents(bytes, contentsDeallocator);
    return result;
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars, CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) {
    CFStringRef result = CFStringCreateWithCharacters(alloc, chars, numChars);
    DisposeContents(chars, contentsDeallocator);
    return result;
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) {
    if (str == nullptr || !CFRangeWithin(range, str->chars.size()))
        return nullptr;
    return CFStringMakeOwned(str->chars.substr(size_t(range.location), size_t(range.length)));
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef theString) {
    if (theString == nullptr)
        return nullptr;
    if (!theString->isMutable)
        return static_cast<CFStringRef>(CFRetain(theString));
    return CFStringMakeOwned(theString->chars);
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) {
    return CFStringMakeMutable(std::u16string());
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef theString) {
    return CFStringMakeMutable(CFStringChars(theString));
}

// --- Reading

CFIndex CFStringGetLength(CFStringRef theString) {
    return theString ? CFIndex(theString->chars.size()) : 0;
}

UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx) {
    if (theString == nullptr || idx < 0 || size_t(idx) >= theString->chars.size())
        return 0;
    return theString->chars[size_t(idx)];
}

void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar* buffer) {
    if (theString == nullptr || buffer == nullptr || !CFRangeWithin(range, theString->chars.size()))
        return;
    std::memcpy(buffer, theString->chars.data() + range.location, size_t(range.length) * sizeof(UniChar));
}

const UniChar* CFStringGetCharactersPtr(CFStringRef theString) {
    if (theString == nullptr)
        return nullptr;
    return reinterpret_cast<const UniChar*>(theString->chars.data());
}

const char* CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding) {
    if (theString == nullptr || theString->literal == nullptr)
        return nullptr;
    switch (encoding) {
    case kCFStringEncodingASCII:
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
        return theString->literal;
    default:
        return nullptr;
    }
}

ConstStringPtr CFStringGetPascalStringPtr(CFStringRef, CFStringEncoding) {
    return nullptr;
}

// --- Changing

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) {
    if (__CFString* s = Mutable(theString))
        s->chars += CFStringChars(appendedString);
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars, CFIndex numChars) {
    __CFString* s = Mutable(theString);
    if (s == nullptr || chars == nullptr || numChars <= 0)
        return;
    s->chars.append(reinterpret_cast<const char16_t*>(chars), size_t(numChars));
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr, CFStringEncoding encoding) {
    __CFString* s = Mutable(theString);
    std::u16string chars;
    if (s != nullptr && pStr != nullptr && CFDecodeBytes(pStr + 1, pStr[0], encoding, false, chars))
        s->chars += chars;
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr, CFStringEncoding encoding) {
    __CFString* s = Mutable(theString);
    std::u16string chars;
    if (s != nullptr && cStr != nullptr &&
        CFDecodeBytes(reinterpret_cast<const UInt8*>(cStr), CFIndex(std::strlen(cStr)), encoding, false, chars))
        s->chars += chars;
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) {
    __CFString* s = Mutable(str);
    if (s == nullptr || idx < 0 || size_t(idx) > s->chars.size())
        return;
    s->chars.insert(size_t(idx), CFStringChars(insertedStr));
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) {
    __CFString* s = Mutable(theString);
    if (s == nullptr || !CFRangeWithin(range, s->chars.size()))
        return;
    s->chars.erase(size_t(range.location), size_t(range.length));
}

void CFStringReplace(CFMutableStringRef theString, CFRange range, CFStringRef replacement) {
    __CFString* s = Mutable(theString);
    if (s == nullptr || !CFRangeWithin(range, s->chars.size()))
        return;
    // Copy first: the replacement may be the string itself.
    std::u16string with = CFStringChars(replacement);
    s->chars.replace(size_t(range.location), size_t(range.length), with);
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) {
    if (__CFString* s = Mutable(theString)) {
        std::u16string with = CFStringChars(replacement);
        s->chars = std::move(with);
    }
}

void CFStringPad(CFMutableStringRef theString, CFStringRef padString, CFIndex length, CFIndex indexIntoPad) {
    __CFString* s = Mutable(theString);
    if (s == nullptr || length < 0)
        return;
    if (size_t(length) <= s->chars.size()) {
        s->chars.resize(size_t(length));
        return;
    }
    const std::u16string pad = CFStringChars(padString);
    if (pad.empty() || indexIntoPad < 0 || size_t(indexIntoPad) >= pad.size())
        return;
    size_t p = size_t(indexIntoPad);
    while (s->chars.size() < size_t(length)) {
        s->chars.push_back(pad[p]);
        p = (p + 1) % pad.size();
    }
}

void CFStringTrim(CFMutableStringRef theString, CFStringRef trimString) {
    __CFString* s = Mutable(theString);
    const std::u16string& trim = CFStringChars(trimString);
    if (s == nullptr || trim.empty())
        return;
    size_t start = 0;
    while (start + trim.size() <= s->chars.size() && s->chars.compare(start, trim.size(), trim) == 0)
        start += trim.size();
    size_t end = s->chars.size();
    while (end >= start + trim.size() && s->chars.compare(end - trim.size(), trim.size(), trim) == 0)
        end -= trim.size();
    s->chars = s->chars.substr(start, end - start);
}

void CFStringTrimWhitespace(CFMutableStringRef theString) {
    __CFString* s = Mutable(theString);
    if (s == nullptr)
        return;
    auto space = [](char16_t c) { return u_isUWhiteSpace(c) || c == u'\n' || c == u'\r' || c == u'\t'; };
    size_t start = 0;
    while (start < s->chars.size() && space(s->chars[start]))
        ++start;
    size_t end = s->chars.size();
    while (end > start && space(s->chars[end - 1]))
        --end;
    s->chars = s->chars.substr(start, end - start);
}

// --- Splitting and joining

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef, CFStringRef theString,
                                                  CFStringRef separatorString) {
    if (theString == nullptr || separatorString == nullptr)
        return nullptr;
    const std::u16string& text = theString->chars;
    const std::u16string& separator = separatorString->chars;
    CFMutableArrayRef pieces = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    size_t start = 0;
    while (true) {
        size_t at = separator.empty() ? std::u16string::npos : text.find(separator, start);
        CFStringRef piece = CFStringMakeOwned(text.substr(start, at == std::u16string::npos ? at : at - start));
        CFArrayAppendValue(pieces, piece);
        CFRelease(piece);
        if (at == std::u16string::npos)
            break;
        start = at + separator.size();
    }
    CFArrayRef result = CFArrayCreateCopy(nullptr, pieces);
    CFRelease(pieces);
    return result;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray, CFStringRef separatorString) {
    if (theArray == nullptr)
        return nullptr;
    std::u16string text;
    CFIndex count = CFArrayGetCount(theArray);
    for (CFIndex i = 0; i < count; ++i) {
        if (i > 0)
            text += CFStringChars(separatorString);
        CFTypeRef item = CFArrayGetValueAtIndex(theArray, i);
        if (CFIsType(item, kCFInternalStringTypeID))
            text += static_cast<CFStringRef>(item)->chars;
    }
    return CFStringMakeOwned(std::move(text));
}

// --- Numbers

namespace {

// The ASCII text of a number at the start of the string, white space skipped.
std::string NumberText(CFStringRef str) {
    std::string text;
    const std::u16string& chars = CFStringChars(str);
    size_t i = 0;
    while (i < chars.size() && (u_isUWhiteSpace(chars[i]) || chars[i] == u'\t' || chars[i] == u'\n' ||
                                chars[i] == u'\r'))
        ++i;
    for (; i < chars.size() && chars[i] < 0x80 && chars[i] > 0x20; ++i)
        text.push_back(char(chars[i]));
    return text;
}

}  // namespace

SInt32 CFStringGetIntValue(CFStringRef str) {
    std::string text = NumberText(str);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > 1LL + INT_MAX)
            value = 1LL + INT_MAX;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return SInt32(value);
}

double CFStringGetDoubleValue(CFStringRef str) {
    std::string text = NumberText(str);
    const char* first = text.data();
    const char* last = text.data() + text.size();
    bool negative = false;
    if (first < last && (*first == '+' || *first == '-'))
        negative = *first++ == '-';
    if (first < last && (*first == '+' || *first == '-'))
        return 0.0;
    double value = 0.0;
    auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::invalid_argument)
        return 0.0;
    return negative ? -value : value;
}

void CFShowStr(CFStringRef str) {
    if (str == nullptr) {
        std::fprintf(stderr, "(null)\n");
        return;
    }
    std::string text = UTF16ToUTF8(str->chars);
    std::fprintf(stderr, "Length %ld\nMutable %d\nContents: %s\n", long(str->chars.size()), int(str->isMutable),
                 text.c_str());
}
