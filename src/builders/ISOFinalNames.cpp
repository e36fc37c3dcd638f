#include "src/builders/ISOFinalNames.h"

#include "src/builders/ISOUtils.h"
#include "src/foundation/UMacRomanText.h"
#include "src/foundation/UNameConversion.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr unsigned long kMaxRecord = 255;
constexpr unsigned long kFixedRecordPart = 33;
constexpr unsigned long kXAFieldLength = 14;
constexpr unsigned long kAppleFieldLength = 14;
constexpr unsigned long kUDFFieldLength = 6;
constexpr unsigned long kMaxMacName = 255;

void Append(unsigned char* out, const unsigned char* bytes, int count) {
    std::memcpy(out + 1 + out[0], bytes, count);
    out[0] = UInt8(out[0] + count);
}

void Append(unsigned char* out, const char* text) {
    Append(out, reinterpret_cast<const unsigned char*>(text), int(std::strlen(text)));
}

unsigned long SystemUseLength(short flags, bool isFile) {
    unsigned long length = (flags & kISOFlagXA) ? kXAFieldLength : 0;
    if (isFile && (flags & kISOFlagApple)) length += kAppleFieldLength;
    if (isFile && (flags & kISOFlagUDF)) length += kUDFFieldLength;
    return length;
}

// The name's extension as FindExtension sees it on Mac Roman bytes: its index
// (0-based) in the name's text, or the name's length when there is none.
int ExtensionStart(const unsigned char* name) {
    std::vector<UniChar> units(name + 1, name + 1 + name[0]);
    unsigned long dot;
    return FindExtension(units.data(), units.size(), &dot) ? int(dot) : name[0];
}

bool SameNameIgnoringCase(const unsigned char* a, const unsigned char* b) {
    return a[0] == b[0] &&
           TCFString(a, kTextEncodingMacRoman).EqualString(TCFString(b, kTextEncodingMacRoman), false, true);
}

bool Collides(const unsigned char* name, const std::vector<const unsigned char*>& siblings) {
    return std::any_of(siblings.begin(), siblings.end(),
                       [&](const unsigned char* sibling) { return SameNameIgnoringCase(name, sibling); });
}

void NumberedName(const unsigned char* name, unsigned long maxLength, unsigned long number,
                  unsigned char* out) {
    int extensionStart = ExtensionStart(name);
    int extensionLength = name[0] - extensionStart;
    std::string suffix = "~" + std::to_string(number);
    int room = int(maxLength) - extensionLength - int(suffix.size());
    out[0] = 0;
    Append(out, name + 1, std::clamp(extensionStart, 0, std::max(room, 0)));
    Append(out, suffix.c_str());
    Append(out, name + 1 + extensionStart, extensionLength);
}

} // namespace

void GetISOFinalName(const unsigned char* base, const unsigned char* extension, bool isDirectory, short flags,
                     unsigned char* out) {
    bool versions = flags & kISOFlagVersions;
    out[0] = 0;
    Append(out, base + 1, base[0]);
    if (isDirectory) {
        if (extension[0] > 0) {
            Append(out, ".");
            Append(out, extension + 1, extension[0]);
        }
        return;
    }
    if (extension[0] > 0 || versions) Append(out, ".");
    Append(out, extension + 1, extension[0]);
    if (versions) Append(out, ";1");
}

void GetJolietFinalName(const std::vector<UniChar>& identifier, unsigned char* out) {
    size_t count = std::min<size_t>(identifier.size(), 64);
    out[0] = UInt8(2 * count);
    for (size_t i = 0; i < count; ++i) {
        out[1 + 2 * i] = UInt8(identifier[i] >> 8);
        out[2 + 2 * i] = UInt8(identifier[i]);
    }
}

unsigned long MaxIdentifierLength(short flags, bool isFile) {
    unsigned long room = kMaxRecord - kFixedRecordPart - SystemUseLength(flags, isFile);
    // An identifier of even length is followed by a pad byte.
    unsigned long length = (room % 2 == 1) ? room : room - 1;
    return std::min(length, kMaxMacName);
}

void GetMacFinalName(const TCFString& macName, unsigned long maxLength, unsigned char* out,
                     unsigned char* exact) {
    maxLength = std::min(maxLength, kMaxMacName);
    std::vector<UniChar> units(macName.Length());
    macName.Unicode(long(units.size()), units.data());
    unsigned char whole = false;
    if (!UDFToGenericName(out, maxLength, units.data(), units.size(), &whole)) {
        UnicodeToMacRomanName(units.data(), units.size(), out, maxLength);
        whole = false;
    }
    if (exact) *exact = whole;
}

void MakeUniqueMacFinalName(unsigned char* name, unsigned long maxLength,
                            const std::vector<const unsigned char*>& siblings) {
    if (!Collides(name, siblings)) return;
    unsigned char original[256];
    std::memcpy(original, name, name[0] + 1);
    // Each number gives another name, so one of the first siblings + 1 is free.
    for (unsigned long number = 1;; ++number) {
        NumberedName(original, std::min(maxLength, kMaxMacName), number, name);
        if (!Collides(name, siblings)) return;
    }
}

std::vector<MacFinalName> MakeMacFinalNames(const std::vector<TCFString>& macNames,
                                            const std::vector<bool>& isFile, short flags,
                                            std::vector<bool>* changed) {
    std::vector<MacFinalName> names(macNames.size());
    std::vector<bool> wasChanged(macNames.size());
    for (size_t i = 0; i < macNames.size(); ++i) {
        unsigned char exact;
        bool file = i < isFile.size() && isFile[i];
        GetMacFinalName(macNames[i], MaxIdentifierLength(flags, file), names[i].data(), &exact);
        wasChanged[i] = !exact;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (!wasChanged[i]) continue;
        std::vector<const unsigned char*> siblings;
        for (size_t j = 0; j < names.size(); ++j)
            if (j != i && (j < i || !wasChanged[j])) siblings.push_back(names[j].data());
        bool file = i < isFile.size() && isFile[i];
        MakeUniqueMacFinalName(names[i].data(), MaxIdentifierLength(flags, file), siblings);
    }
    if (changed) *changed = wasChanged;
    return names;
}
