#include "src/foundation/text/UMacRomanText.h"

#include "src/foundation/text/UUnicodeComposition.h"
#include "text/TextEncodings.h"

#include <algorithm>

namespace {

// Combining marks start at U+0300: a unit below that never continues a
// composition, which spares the common case the trie walk.
constexpr UniChar kFirstCombining = 0x0300;

bool HasMacRomanByte(UniChar ch) {
    UInt8 byte;
    return UnicodeToMacRoman(ch, byte);
}

// The Mac Roman byte of the character that starts at units, and how many units
// it covers; 0 units when Mac Roman has no byte for it.
ByteCount NextMacRomanByte(const UniChar* units, ByteCount count, UInt8& byte) {
    if (count >= 2 && units[1] >= kFirstCombining) {
        UniChar composed;
        ByteCount covered = ComposeAt(units, count, HasMacRomanByte, composed);
        if (covered != 0 && UnicodeToMacRoman(composed, byte)) return covered;
    }
    return UnicodeToMacRoman(units[0], byte) ? 1 : 0;
}

// One unit, or two for a surrogate pair: a character outside the Basic
// Multilingual Plane is one character of the name.
ByteCount CharacterLength(const UniChar* units, ByteCount count) {
    bool pair =
        count >= 2 && units[0] >= 0xD800 && units[0] <= 0xDBFF && units[1] >= 0xDC00 && units[1] <= 0xDFFF;
    return pair ? 2 : 1;
}

} // namespace

OSStatus simpleFromTextToUnicode(const UInt8* text, ByteCount length, UniChar* out, ByteCount outUnits,
                                 ByteCount* readBytes, ByteCount* writtenUnits) {
    ByteCount n = std::min(length, outUnits);
    for (ByteCount i = 0; i < n; ++i)
        out[i] = MacRomanToUnicode(text[i]);
    *readBytes = n;
    *writtenUnits = n;
    return n < length ? kTECOutputBufferFullStatus : noErr;
}

OSStatus simpleUnicodeToText(const UniChar* units, ByteCount count, UInt8* out, ByteCount outBytes,
                             ByteCount* readUnits, ByteCount* writtenBytes) {
    ByteCount read = 0;
    ByteCount written = 0;
    OSStatus status = noErr;
    while (read < count) {
        UInt8 byte;
        ByteCount covered = NextMacRomanByte(units + read, count - read, byte);
        if (covered == 0) {
            status = kTECUsedFallbacksStatus;
            break;
        }
        if (written == outBytes) {
            status = kTECOutputBufferFullStatus;
            break;
        }
        out[written++] = byte;
        read += covered;
    }
    *readUnits = read;
    *writtenBytes = written;
    return status;
}

bool UnicodeToMacRomanName(const UniChar* units, ByteCount count, unsigned char* out, ByteCount maxBytes,
                           UInt8 replacement) {
    maxBytes = std::min<ByteCount>(maxBytes, 255);
    ByteCount read = 0;
    ByteCount written = 0;
    bool replaced = false;
    while (read < count && written < maxBytes) {
        ByteCount step = 0;
        ByteCount bytes = 0;
        OSStatus status = simpleUnicodeToText(units + read, count - read, out + 1 + written,
                                              maxBytes - written, &step, &bytes);
        read += step;
        written += bytes;
        if (status == kTECUsedFallbacksStatus && written < maxBytes) {
            out[1 + written++] = replacement;
            read += CharacterLength(units + read, count - read);
            replaced = true;
        }
        if (status == kTECOutputBufferFullStatus) break;
    }
    out[0] = UInt8(written);
    return replaced;
}
