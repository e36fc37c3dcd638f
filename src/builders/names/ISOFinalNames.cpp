/*
 * Builds the length-prefixed names that directory records carry and keeps Mac names unique within
 * a directory. A Mac name is first converted within the length its record leaves free, and the
 * conversion tells whether it survived whole. Names that did are entered in an ISONamesInUse set,
 * and the others are then numbered against that set, each joining it in turn. The ISO and Joliet
 * forms are only assembled here, with no check against siblings.
 */
#include "src/builders/names/ISOFinalNames.h"

#include "src/builders/names/ISONamesInUse.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/text/UMacRomanText.h"
#include "src/foundation/text/UNameConversion.h"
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

// Adds bytes after the text already in out and raises its length byte. The total must stay within
// 255, or the length byte wraps.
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

// Names clash ignoring case, and only at the same length in bytes.
ISONamesInUse::Name InUse(const unsigned char* name) {
    return {TCFString(name, kTextEncodingMacRoman), name[0]};
}

// Only the part before the extension is cut to make room. With "abcdefgh.txt", maxLength 12 and
// number 1, the extension takes 4 bytes and "~1" takes 2, so 6 remain and the result is
// "abcdef~1.txt". name and out must be different buffers, since out is emptied while name is still
// being read.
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

// Gives the name the first numbered form no name in use carries.
void MakeUnique(unsigned char* name, unsigned long maxLength, ISONamesInUse& inUse) {
    // Each numbered form is made from this copy, so suffixes never pile up, and the last call can
    // write into name without destroying its own source.
    unsigned char original[256];
    std::memcpy(original, name, name[0] + 1);
    maxLength = std::min(maxLength, kMaxMacName);
    unsigned char candidate[256];
    unsigned long number = inUse.AddUnique(InUse(original), [&](unsigned long n) {
        NumberedName(original, maxLength, n, candidate);
        return InUse(candidate);
    });
    // Number 0 means the name was free and is already in the set, so it stays as it is.
    if (number != 0) NumberedName(original, maxLength, number, name);
}

} // namespace

// With versions on, base "README" and extension "TXT" give "README.TXT;1", and an empty extension
// gives "README.;1". A directory called "README" gets neither the dot nor the version.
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
    // With no system-use fields the room is 222, which is even, so the limit is 221: 33 + 221
    // makes 254, while 222 and its pad byte would make 256. A file with XA, Apple and UDF fields
    // has 188 left and gets 187.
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
    // When the transformer fails, the plain conversion takes over and the name counts as inexact
    // even if every character survived, so MakeMacFinalNames may number it.
    if (!UDFToGenericName(out, maxLength, units.data(), units.size(), &whole)) {
        UnicodeToMacRomanName(units.data(), units.size(), out, maxLength);
        whole = false;
    }
    if (exact) *exact = whole;
}

// The siblings must not include the name itself, or it would clash with its own entry and be
// numbered needlessly.
void MakeUniqueMacFinalName(unsigned char* name, unsigned long maxLength,
                            const std::vector<const unsigned char*>& siblings) {
    ISONamesInUse inUse;
    for (const unsigned char* sibling : siblings)
        inUse.Add(InUse(sibling));
    MakeUnique(name, maxLength, inUse);
}

std::vector<MacFinalName> MakeMacFinalNames(const std::vector<TCFString>& macNames,
                                            const std::vector<bool>& isFile, short flags,
                                            std::vector<bool>* changed) {
    std::vector<MacFinalName> names(macNames.size());
    std::vector<bool> wasChanged(macNames.size());
    ISONamesInUse inUse;
    for (size_t i = 0; i < macNames.size(); ++i) {
        unsigned char exact;
        // An entry beyond the end of isFile is treated as a directory, here and in the second
        // pass.
        bool file = i < isFile.size() && isFile[i];
        GetMacFinalName(macNames[i], MaxIdentifierLength(flags, file), names[i].data(), &exact);
        wasChanged[i] = !exact;
        if (exact) inUse.Add(InUse(names[i].data()));
    }
    // Numbering waits until the exact names are all in the set. In a single pass, a shortened
    // first entry could take the name that a later entry carries unchanged.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!wasChanged[i]) continue;
        bool file = i < isFile.size() && isFile[i];
        MakeUnique(names[i].data(), MaxIdentifierLength(flags, file), inUse);
    }
    if (changed) *changed = wasChanged;
    return names;
}
