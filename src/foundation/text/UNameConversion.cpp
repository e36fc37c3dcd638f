#include "src/foundation/text/UNameConversion.h"

#include "carbon/processes/ScriptManager.h"
#include "src/foundation/text/UMacRomanText.h"
#include "src/foundation/text/CRC16.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <vector>

namespace {

constexpr unsigned long kMaxMacName = 255;
constexpr unsigned long kMarkLength = 4;
constexpr ByteCount kMaxExtensionBytes = 19;
constexpr unsigned long kExtensionWindow = 6;
constexpr UniChar kColon = ':';
constexpr UniChar kTradeMark = 0x2122;
constexpr UInt8 kMacRomanTradeMark = 0xAA;

struct NameTransformer {
    bool initialised = false;
    bool usable = false;
};

NameTransformer sTransformer;

// The Mac Roman byte of a simple character: ASCII, or the trade mark sign.
bool SimpleByte(UniChar ch, UInt8& byte) {
    if (ch < 0x80) {
        byte = UInt8(ch);
        return true;
    }
    if (ch == kTradeMark) {
        byte = kMacRomanTradeMark;
        return true;
    }
    return false;
}

bool ConvertsWhole(OSStatus status) {
    return status == noErr;
}
bool MustBeMarked(OSStatus status) {
    return status == kTECUsedFallbacksStatus || status == kTECOutputBufferFullStatus;
}

// The name without its extension, or all of it, and the extension's bytes.
struct MarkedParts {
    unsigned long baseLength;
    UInt8 extension[kMaxExtensionBytes];
    ByteCount extensionBytes = 0;
};

// A marked name keeps its extension when the extension converts whole.
bool SplitExtension(const UniChar* name, unsigned long nameLength, MarkedParts& parts) {
    parts.baseLength = nameLength;
    unsigned long dot;
    if (!FindExtension(name, nameLength, &dot)) return true;
    const UniChar* extension = name + dot;
    unsigned long extensionLength = nameLength - dot;
    if (CountLegalChars(extension, extensionLength) != extensionLength) return true;
    ByteCount read;
    ByteCount written;
    OSStatus status =
        simpleUnicodeToText(extension, extensionLength, parts.extension, kMaxExtensionBytes, &read, &written);
    if (status == kTECUsedFallbacksStatus) return true;
    if (status != noErr) return false;
    parts.baseLength = dot;
    parts.extensionBytes = written;
    return true;
}

// The base of a marked name, run by run between the colons, into room bytes.
// Each stop at a colon or at a character Mac Roman lacks writes one "_", and
// only one for a whole stretch of them. Gives the bytes written, or -1 on a
// failure.
long ConvertBase(const UniChar* base, unsigned long baseLength, UInt8* out, ByteCount room) {
    unsigned long pos = 0;
    ByteCount written = 0;
    bool lastWasOurUnderscore = false;
    for (;;) {
        unsigned long run = CountLegalChars(base + pos, baseLength - pos);
        ByteCount read = 0;
        ByteCount bytes = 0;
        OSStatus status = simpleUnicodeToText(base + pos, run, out + written, room - written, &read, &bytes);
        if (bytes > 0) lastWasOurUnderscore = false;
        written += bytes;
        pos += read;
        if (status == kTECOutputBufferFullStatus || pos >= baseLength || written >= room) break;
        if (status != noErr && status != kTECUsedFallbacksStatus) return -1;
        if (!lastWasOurUnderscore) {
            out[written++] = '_';
            lastWasOurUnderscore = true;
        }
        ++pos;
        while (pos < baseLength && base[pos] == kColon)
            ++pos;
    }
    return long(written);
}

// A name that cannot be written as it is: its base, the mark, its extension.
bool MarkedName(unsigned char* out, unsigned long maxLength, const UniChar* name, unsigned long nameLength) {
    if (maxLength < kMarkLength) return false;
    MarkedParts parts;
    if (!SplitExtension(name, nameLength, parts)) return false;
    if (maxLength < kMarkLength + parts.extensionBytes) {
        parts.baseLength = nameLength;
        parts.extensionBytes = 0;
    }
    ByteCount room = maxLength - kMarkLength - parts.extensionBytes;
    long baseBytes = ConvertBase(name, parts.baseLength, out + 1, room);
    if (baseBytes < 0) return false;
    unsigned char mark[kMarkLength + 1];
    MakeCRC(name, nameLength, mark);
    std::copy_n(mark + 1, kMarkLength, out + 1 + baseBytes);
    std::copy_n(parts.extension, parts.extensionBytes, out + 1 + baseBytes + kMarkLength);
    out[0] = UInt8(baseBytes + kMarkLength + parts.extensionBytes);
    return true;
}

} // namespace

bool InitNameTransformer(unsigned long scriptMask) {
    if (sTransformer.initialised) return sTransformer.usable;
    // Names convert through the Mac Roman tables, which are built in. Only a
    // Roman system asked for no script at all has nothing to set up; a system
    // script other than Roman would need a converter this platform lacks.
    long systemScript = GetScriptManagerVariable(smSysScript);
    sTransformer.usable = systemScript == smRoman && scriptMask != 0;
    sTransformer.initialised = true;
    return sTransformer.usable;
}

void UnInitNameTransformer() {
    sTransformer = NameTransformer();
}

bool UDFToGenericName(unsigned char* out, unsigned long maxLength, const UniChar* name,
                      unsigned long nameLength, unsigned char* exact) {
    if (exact) *exact = false;
    maxLength = std::min(maxLength, kMaxMacName);
    unsigned char allSimple;
    unsigned long legal = CountLegalCharsAndConvert(name, nameLength, &allSimple, maxLength, out + 1);
    bool hasColon = legal != nameLength;
    if (!hasColon && allSimple && nameLength <= maxLength) {
        out[0] = UInt8(nameLength);
        if (exact) *exact = true;
        return true;
    }
    if (!hasColon) {
        // A decomposed name may hold more units than maxLength and still fit:
        // the conversion itself tells.
        ByteCount read;
        ByteCount written;
        OSStatus status = simpleUnicodeToText(name, nameLength, out + 1, maxLength, &read, &written);
        if (ConvertsWhole(status)) {
            out[0] = UInt8(written);
            if (exact) *exact = true;
            return true;
        }
        if (!MustBeMarked(status)) return false;
    }
    return MarkedName(out, maxLength, name, nameLength);
}

void MakeCRC(const UniChar* name, unsigned long nameLength, unsigned char* out) {
    std::vector<unsigned char> bytes(2 * nameLength);
    for (unsigned long i = 0; i < nameLength; ++i) {
        bytes[2 * i] = UInt8(name[i] >> 8);
        bytes[2 * i + 1] = UInt8(name[i]);
    }
    UInt16 crc = UDFChecksum(bytes.data(), bytes.size());
    static const char kHex[] = "0123456789ABCDEF";
    out[0] = kMarkLength;
    out[1] = '#';
    out[2] = kHex[(crc >> 8) & 0xF];
    out[3] = kHex[(crc >> 4) & 0xF];
    out[4] = kHex[crc & 0xF];
}

UInt16 UDFChecksum(const unsigned char* bytes, unsigned long length) {
    return CRC16(bytes, long(length), 0);
}

bool FindExtension(const UniChar* name, unsigned long nameLength, unsigned long* dotIndex) {
    if (nameLength <= 2) return false;
    unsigned long window = std::min(nameLength - 2, kExtensionWindow);
    for (unsigned long k = 0; k < window; ++k) {
        unsigned long i = nameLength - 1 - k;
        if (name[i] != '.') continue;
        if (i == nameLength - 1) return false;
        *dotIndex = i;
        return true;
    }
    return false;
}

unsigned long CountLegalChars(const UniChar* name, unsigned long count) {
    return std::find(name, name + count, kColon) - name;
}

unsigned long CountLegalCharsAndConvert(const UniChar* name, unsigned long count, unsigned char* allSimple,
                                        unsigned long maxLength, unsigned char* out) {
    unsigned long legal = CountLegalChars(name, count);
    *allSimple = true;
    for (unsigned long i = 0; i < legal; ++i) {
        UInt8 byte;
        if (!SimpleByte(name[i], byte))
            *allSimple = false;
        else if (i < maxLength)
            out[i] = byte;
    }
    return legal;
}

bool ConvertMacToUnicode(const char* text, unsigned long length, UniChar* out, UInt16* byteCount) {
    ByteCount read;
    ByteCount written;
    simpleFromTextToUnicode(reinterpret_cast<const UInt8*>(text), length, out, *byteCount / 2, &read,
                            &written);
    *byteCount = UInt16(2 * written);
    return true;
}
