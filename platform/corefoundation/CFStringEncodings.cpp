// CFString conversions between UTF-16 and the byte encodings: Mac Roman (the
// system encoding), ASCII, ISO Latin 1, Windows Latin 1, UTF-8, UTF-16 and
// UTF-32 in either byte order, and non-lossy ASCII.
#include "corefoundation/CFData.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"
#include "text/TextEncodings.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Windows Latin 1 at 0x80-0x9F; the five unassigned bytes read as C1 controls.
constexpr UniChar kWindowsLatin1High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr bool kHostIsLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

bool IsLead(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsTrail(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void AppendCodePoint(std::u16string& out, UInt32 cp) {
    if (cp < 0x10000) {
        out.push_back(char16_t(cp));
    } else {
        cp -= 0x10000;
        out.push_back(char16_t(0xD800 + (cp >> 10)));
        out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    }
}

enum class UnicodeForm { UTF16, UTF32 };

bool DecodeUnicode(const UInt8* bytes, CFIndex length, UnicodeForm form, int order /* 0 host/BOM, 1 BE, 2 LE */,
                   bool stripBOM, std::u16string& out) {
    const size_t width = form == UnicodeForm::UTF16 ? 2 : 4;
    if (size_t(length) % width != 0)
        return false;
    bool bigEndian = order == 1 || (order == 0 && !kHostIsLittleEndian);
    size_t i = 0;
    auto read = [&](size_t at, bool big) {
        UInt32 value = 0;
        for (size_t k = 0; k < width; ++k) {
            UInt32 b = bytes[at + (big ? k : width - 1 - k)];
            value = (value << 8) | b;
        }
        return value;
    };
    if (order == 0 && size_t(length) >= width) {
        if (read(0, true) == 0xFEFF) {
            bigEndian = true;
            i = width;
        } else if (read(0, false) == 0xFEFF) {
            bigEndian = false;
            i = width;
        }
        if (!stripBOM)
            i = 0;
    }
    out.clear();
    out.reserve((size_t(length) - i) / width);
    for (; i < size_t(length); i += width) {
        UInt32 value = read(i, bigEndian);
        if (form == UnicodeForm::UTF16) {
            out.push_back(char16_t(value));
        } else {
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                return false;
            AppendCodePoint(out, value);
        }
    }
    return true;
}

bool DecodeNonLossyASCII(const UInt8* bytes, CFIndex length, std::u16string& out) {
    out.clear();
    auto hex = [](UInt8 c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (CFIndex i = 0; i < length; ++i) {
        UInt8 c = bytes[i];
        if (c >= 0x80)
            return false;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < length && bytes[i + 1] == '\\') {
            out.push_back(u'\\');
            ++i;
        } else if (i + 5 < length && bytes[i + 1] == 'u' && hex(bytes[i + 2]) >= 0 && hex(bytes[i + 3]) >= 0 &&
                   hex(bytes[i + 4]) >= 0 && hex(bytes[i + 5]) >= 0) {
            out.push_back(char16_t((hex(bytes[i + 2]) << 12) | (hex(bytes[i + 3]) << 8) | (hex(bytes[i + 4]) << 4) |
                                   hex(bytes[i + 5])));
            i += 5;
        } else if (i + 3 < length && bytes[i + 1] >= '0' && bytes[i + 1] <= '3' && bytes[i + 2] >= '0' &&
                   bytes[i + 2] <= '7' && bytes[i + 3] >= '0' && bytes[i + 3] <= '7') {
            out.push_back(char16_t(((bytes[i + 1] - '0') << 6) | ((bytes[i + 2] - '0') << 3) | (bytes[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(u'\\');
        }
    }
    return true;
}

// One code point (or a composed pair, for Mac Roman) of units in the
// encoding. Returns the units used, 0 when the character has no
// representation; the bytes go to out (at most 12).
size_t EncodeOne(const char16_t* units, size_t count, CFStringEncoding encoding, UInt8* out, size_t& outLength) {
    char16_t c = units[0];
    bool pair = IsLead(c) && count > 1 && IsTrail(units[1]);
    UInt32 cp = pair ? 0x10000 + ((UInt32(c) - 0xD800) << 10) + (UInt32(units[1]) - 0xDC00) : c;
    size_t used = pair ? 2 : 1;
    outLength = 0;
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacHFS: {
        UInt8 byte = 0;
        size_t n = UnicodeToMacRomanPrefix(reinterpret_cast<const UniChar*>(units), count, byte);
        if (n == 0)
            return 0;
        out[outLength++] = byte;
        return n;
    }
    case kCFStringEncodingASCII:
        if (cp >= 0x80)
            return 0;
        out[outLength++] = UInt8(cp);
        return used;
    case kCFStringEncodingISOLatin1:
        if (cp >= 0x100)
            return 0;
        out[outLength++] = UInt8(cp);
        return used;
    case kCFStringEncodingWindowsLatin1:
        if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
            out[outLength++] = UInt8(cp);
            return used;
        }
        for (UInt8 k = 0; k < 32; ++k) {
            if (kWindowsLatin1High[k] == cp) {
                out[outLength++] = UInt8(0x80 + k);
                return used;
            }
        }
        return 0;
    case kCFStringEncodingUTF8:
        if (!pair && (IsLead(c) || IsTrail(c)))
            return 0;
        if (cp < 0x80) {
            out[outLength++] = UInt8(cp);
        } else if (cp < 0x800) {
            out[outLength++] = UInt8(0xC0 | (cp >> 6));
            out[outLength++] = UInt8(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out[outLength++] = UInt8(0xE0 | (cp >> 12));
            out[outLength++] = UInt8(0x80 | ((cp >> 6) & 0x3F));
            out[outLength++] = UInt8(0x80 | (cp & 0x3F));
        } else {
            out[outLength++] = UInt8(0xF0 | (cp >> 18));
            out[outLength++] = UInt8(0x80 | ((cp >> 12) & 0x3F));
            out[outLength++] = UInt8(0x80 | ((cp >> 6) & 0x3F));
            out[outLength++] = UInt8(0x80 | (cp & 0x3F));
        }
        return used;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: {
        bool big = encoding == kCFStringEncodingUTF16BE || (encoding == kCFStringEncodingUTF16 && !kHostIsLittleEndian);
        out[outLength++] = UInt8(big ? c >> 8 : c & 0xFF);
        out[outLength++] = UInt8(big ? c & 0xFF : c >> 8);
        return 1;
    }
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE: {
        if (!pair && (IsLead(c) || IsTrail(c)))
            return 0;
        bool big = encoding == kCFStringEncodingUTF32BE || (encoding == kCFStringEncodingUTF32 && !kHostIsLittleEndian);
        for (int k = 0; k < 4; ++k)
            out[outLength++] = UInt8(cp >> (big ? 24 - 8 * k : 8 * k));
        return used;
    }
    case kCFStringEncodingNonLossyASCII:
        if (c == u'\\') {
            out[outLength++] = '\\';
            out[outLength++] = '\\';
        } else if (c < 0x80) {
            out[outLength++] = UInt8(c);
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "\\u%04x", unsigned(c));
            for (int k = 0; k < 6; ++k)
                out[outLength++] = UInt8(text[k]);
        }
        return 1;
    default:
        return 0;
    }
}

// The byte-order mark an external representation starts with, if any.
size_t ExternalPrefix(CFStringEncoding encoding, UInt8* out) {
    if (encoding == kCFStringEncodingUTF16) {
        out[0] = kHostIsLittleEndian ? 0xFF : 0xFE;
        out[1] = kHostIsLittleEndian ? 0xFE : 0xFF;
        return 2;
    }
    if (encoding == kCFStringEncodingUTF32) {
        const UInt8 little[4] = {0xFF, 0xFE, 0, 0};
        const UInt8 big[4] = {0, 0, 0xFE, 0xFF};
        std::memcpy(out, kHostIsLittleEndian ? little : big, 4);
        return 4;
    }
    return 0;
}

// The whole string in the encoding, without loss; false when a character has
// no representation.
bool EncodeAll(const std::u16string& chars, CFStringEncoding encoding, std::string& out) {
    out.clear();
    out.reserve(chars.size());
    size_t i = 0;
    UInt8 bytes[16];
    while (i < chars.size()) {
        size_t length = 0;
        size_t used = EncodeOne(chars.data() + i, chars.size() - i, encoding, bytes, length);
        if (used == 0)
            return false;
        out.append(reinterpret_cast<const char*>(bytes), length);
        i += used;
    }
    return true;
}

}  // namespace

bool UTF8ToUTF16(const char* text, size_t length, std::u16string& out) {
    const UInt8* bytes = reinterpret_cast<const UInt8*>(text);
    out.clear();
    out.reserve(length);
    size_t i = 0;
    while (i < length) {
        UInt8 b = bytes[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Well-formed sequences only: no overlong forms, surrogates or values past U+10FFFF.
        size_t need;
        UInt32 cp;
        UInt8 low = 0x80, high = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                low = 0xA0;
            if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                low = 0x90;
            if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (length - i <= need)
            return false;
        for (size_t k = 1; k <= need; ++k) {
            UInt8 t = bytes[i + k];
            if (k == 1 ? (t < low || t > high) : (t < 0x80 || t > 0xBF))
                return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        AppendCodePoint(out, cp);
        i += need + 1;
    }
    return true;
}

std::string UTF16ToUTF8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    UInt8 bytes[16];
    while (i < text.size()) {
        size_t length = 0;
        size_t used = EncodeOne(text.data() + i, text.size() - i, kCFStringEncodingUTF8, bytes, length);
        if (used == 0) {
            out += "\xEF\xBF\xBD";
            used = 1;
        } else {
            out.append(reinterpret_cast<const char*>(bytes), length);
        }
        i += used;
    }
    return out;
}

std::string CFStringToUTF8(CFStringRef string) {
    return UTF16ToUTF8(CFStringChars(string));
}

bool CFDecodeBytes(const UInt8* bytes, CFIndex length, CFStringEncoding encoding, bool isExternalRepresentation,
                   std::u16string& out) {
    out.clear();
    if (length < 0)
        return false;
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacHFS:
        return MacRomanToUTF16(bytes, size_t(length), out);
    case kCFStringEncodingASCII:
        for (CFIndex i = 0; i < length; ++i) {
            if (bytes[i] >= 0x80)
                return false;
            out.push_back(bytes[i]);
        }
        return true;
    case kCFStringEncodingISOLatin1:
        out.assign(bytes, bytes + length);
        return true;
    case kCFStringEncodingWindowsLatin1:
        for (CFIndex i = 0; i < length; ++i) {
            UInt8 b = bytes[i];
            out.push_back(b >= 0x80 && b < 0xA0 ? char16_t(kWindowsLatin1High[b - 0x80]) : char16_t(b));
        }
        return true;
    case kCFStringEncodingUTF8:
        if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            bytes += 3;
            length -= 3;
        }
        return UTF8ToUTF16(reinterpret_cast<const char*>(bytes), size_t(length), out);
    case kCFStringEncodingUTF16:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF16, 0, true, out);
    case kCFStringEncodingUTF16BE:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF16, 1, false, out);
    case kCFStringEncodingUTF16LE:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF16, 2, false, out);
    case kCFStringEncodingUTF32:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF32, 0, true, out);
    case kCFStringEncodingUTF32BE:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF32, 1, false, out);
    case kCFStringEncodingUTF32LE:
        return DecodeUnicode(bytes, length, UnicodeForm::UTF32, 2, false, out);
    case kCFStringEncodingNonLossyASCII:
        return DecodeNonLossyASCII(bytes, length, out);
    default:
        (void)isExternalRepresentation;
        return false;
    }
}

CFIndex CFStringGetBytes(CFStringRef theString, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
    const std::u16string& chars = CFStringChars(theString);
    CFIndex used = 0;
    if (usedBufLen)
        *usedBufLen = 0;
    if (!CFStringIsEncodingAvailable(encoding) || !CFRangeWithin(range, chars.size()))
        return 0;
    if (buffer != nullptr && maxBufLen < 0)
        return 0;
    UInt8 bytes[16];
    if (isExternalRepresentation) {
        size_t n = ExternalPrefix(encoding, bytes);
        if (buffer != nullptr) {
            if (CFIndex(n) > maxBufLen)
                return 0;
            std::memcpy(buffer, bytes, n);
        }
        used += CFIndex(n);
    }
    const char16_t* units = chars.data() + range.location;
    size_t count = size_t(range.length);
    size_t i = 0;
    while (i < count) {
        size_t length = 0;
        size_t consumed = EncodeOne(units + i, count - i, encoding, bytes, length);
        if (consumed == 0) {
            if (lossByte == 0)
                break;
            bytes[0] = lossByte;
            length = 1;
            consumed = (IsLead(units[i]) && i + 1 < count && IsTrail(units[i + 1])) ? 2 : 1;
        }
        if (buffer != nullptr) {
            if (used + CFIndex(length) > maxBufLen)
                break;
            std::memcpy(buffer + used, bytes, length);
        }
        used += CFIndex(length);
        i += consumed;
    }
    if (usedBufLen)
        *usedBufLen = used;
    return CFIndex(i);
}

Boolean CFStringGetCString(CFStringRef theString, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    std::string bytes;
    if (theString == nullptr || !EncodeAll(theString->chars, encoding, bytes) ||
        CFIndex(bytes.size()) >= bufferSize)
        return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 0;
    return true;
}

Boolean CFStringGetPascalString(CFStringRef theString, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0)
        return false;
    buffer[0] = 0;
    std::string bytes;
    if (theString == nullptr || !EncodeAll(theString->chars, encoding, bytes) || bytes.size() > 255 ||
        CFIndex(bytes.size()) >= bufferSize)
        return false;
    std::memcpy(buffer + 1, bytes.data(), bytes.size());
    buffer[0] = UInt8(bytes.size());
    return true;
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef theString,
                                               CFStringEncoding encoding, UInt8 lossByte) {
    if (theString == nullptr)
        return nullptr;
    CFRange all = CFRangeMake(0, CFStringGetLength(theString));
    CFIndex needed = 0;
    if (CFStringGetBytes(theString, all, encoding, lossByte, true, nullptr, 0, &needed) != all.length)
        return nullptr;
    std::vector<UInt8> bytes(static_cast<size_t>(needed));
    CFStringGetBytes(theString, all, encoding, lossByte, true, bytes.data(), needed, &needed);
    return CFDataCreate(alloc, bytes.data(), needed);
}

CFStringRef CFStringCreateFromExternalRepresentation(CFAllocatorRef alloc, CFDataRef data,
                                                     CFStringEncoding encoding) {
    if (data == nullptr)
        return nullptr;
    return CFStringCreateWithBytes(alloc, CFDataGetBytePtr(data), CFDataGetLength(data), encoding, true);
}

CFStringEncoding CFStringGetSystemEncoding() {
    return kCFStringEncodingMacRoman;
}

CFStringEncoding CFStringGetSmallestEncoding(CFStringRef theString) {
    const std::u16string& chars = CFStringChars(theString);
    bool ascii = true;
    for (char16_t c : chars)
        ascii = ascii && c < 0x80;
    if (ascii)
        return kCFStringEncodingASCII;
    if (FitsMacRoman(reinterpret_cast<const UniChar*>(chars.data()), chars.size()))
        return kCFStringEncodingMacRoman;
    return kCFStringEncodingUnicode;
}

CFStringEncoding CFStringGetFastestEncoding(CFStringRef) {
    return kCFStringEncodingUnicode;
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) {
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingMacHFS:
    case kCFStringEncodingASCII:
    case kCFStringEncodingISOLatin1:
    case kCFStringEncodingWindowsLatin1:
    case kCFStringEncodingUTF8:
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE:
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE:
    case kCFStringEncodingNonLossyASCII:
        return true;
    default:
        return false;
    }
}

CFStringRef CFStringGetNameOfEncoding(CFStringEncoding encoding) {
    switch (encoding) {
    case kCFStringEncodingMacRoman: return CFSTR("Western (Mac OS Roman)");
    case kCFStringEncodingMacHFS: return CFSTR("Mac OS HFS");
    case kCFStringEncodingASCII: return CFSTR("Western (ASCII)");
    case kCFStringEncodingISOLatin1: return CFSTR("Western (ISO Latin 1)");
    case kCFStringEncodingWindowsLatin1: return CFSTR("Western (Windows Latin 1)");
    case kCFStringEncodingUTF8: return CFSTR("Unicode (UTF-8)");
    case kCFStringEncodingUTF16: return CFSTR("Unicode (UTF-16)");
    case kCFStringEncodingUTF16BE: return CFSTR("Unicode (UTF-16BE)");
    case kCFStringEncodingUTF16LE: return CFSTR("Unicode (UTF-16LE)");
    case kCFStringEncodingUTF32: return CFSTR("Unicode (UTF-32)");
    case kCFStringEncodingUTF32BE: return CFSTR("Unicode (UTF-32BE)");
    case kCFStringEncodingUTF32LE: return CFSTR("Unicode (UTF-32LE)");
    case kCFStringEncodingNonLossyASCII: return CFSTR("Non-lossy ASCII");
    default: return nullptr;
    }
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    if (length < 0)
        return kCFNotFound;
    CFIndex factor;
    switch (encoding) {
    case kCFStringEncodingUTF8: factor = 3; break;
    case kCFStringEncodingUTF16:
    case kCFStringEncodingUTF16BE:
    case kCFStringEncodingUTF16LE: factor = 2; break;
    case kCFStringEncodingUTF32:
    case kCFStringEncodingUTF32BE:
    case kCFStringEncodingUTF32LE: factor = 4; break;
    case kCFStringEncodingNonLossyASCII: factor = 6; break;
    default: factor = 1; break;
    }
    if (length > CFIndex(LONG_MAX / factor))
        return kCFNotFound;
    return length * factor;
}

Boolean CFStringGetFileSystemRepresentation(CFStringRef string, char* buffer, CFIndex maxBufLen) {
    return CFStringGetCString(string, buffer, maxBufLen, kCFStringEncodingUTF8);
}

CFIndex CFStringGetMaximumSizeOfFileSystemRepresentation(CFStringRef string) {
    return CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
}

CFStringRef CFStringCreateWithFileSystemRepresentation(CFAllocatorRef alloc, const char* buffer) {
    return CFStringCreateWithCString(alloc, buffer, kCFStringEncodingUTF8);
}
