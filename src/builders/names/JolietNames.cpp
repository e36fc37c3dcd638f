/*
 * Turns Mac names into Joliet identifiers and converts between Mac Roman strings and big-endian
 * 16-bit fields. A name is recomposed, cleared of lone surrogates and forbidden characters, and
 * cut to the length limit. Where the result differs from the entry's own name, it is numbered
 * against its siblings through ISONamesInUse. Identifiers that still equal their own names are
 * registered before that, so they are never the ones to give way. Between these steps text travels
 * as vectors of UTF-16 units.
 */
#include "src/builders/names/JolietNames.h"

#include "src/builders/names/ISONamesInUse.h"

#include "src/foundation/text/UMacRomanText.h"
#include "src/foundation/text/UNameConversion.h"
#include "src/foundation/text/UUnicodeComposition.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxMacUCS2Chars = 127;
constexpr UniChar kSpace = 0x0020;
constexpr UniChar kSemicolon = ';';
constexpr UniChar kUnderscore = '_';
constexpr UniChar kReplacement = 0xFFFD;

using Units = std::vector<UniChar>;

bool IsDigit(UniChar c) {
    return c >= '0' && c <= '9';
}
bool IsHighSurrogate(UniChar c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(UniChar c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

Units UnitsOf(const TCFString& name) {
    Units units(name.Length());
    name.Unicode(long(units.size()), units.data());
    return units;
}

TCFString StringOf(const Units& units) {
    return TCFString(units.size(), units.data());
}

void PutBE16(unsigned char* p, UniChar unit) {
    p[0] = UInt8(unit >> 8);
    p[1] = UInt8(unit);
}

UniChar GetBE16(const unsigned char* p) {
    return UniChar((p[0] << 8) | p[1]);
}

// Units to a Mac name of at most 255 characters; a name the transformer cannot
// write is written with "_" for what Mac Roman lacks.
void UnitsToMac(const Units& units, unsigned char* out) {
    if (!UDFToGenericName(out, 255, units.data(), units.size(), nullptr))
        UnicodeToMacRomanName(units.data(), units.size(), out, 255);
}

// Whether the ";" at index starts a version: digits only follow it.
bool StartsVersion(const Units& units, size_t index) {
    // A ";" at the very end passes too, since nothing follows it. In "a;1;2" the first ";" fails
    // because another ";" comes after it, so the name becomes "a_1;2".
    return std::all_of(units.begin() + long(index) + 1, units.end(), IsDigit);
}

// The length of units cut to at most max units, not between the two halves of
// a surrogate pair.
size_t CutLength(const Units& units, size_t max) {
    if (units.size() <= max) return units.size();
    // With max 64 and a high surrogate at index 63, the cut falls at 63, dropping the whole pair.
    return IsHighSurrogate(units[max - 1]) ? max - 1 : max;
}

// Replaces the characters a Joliet name cannot hold; tells whether it did.
bool ReplaceNonJoliet(Units& units) {
    bool replaced = false;
    for (size_t i = 0; i < units.size(); ++i) {
        bool keep = units[i] == kSemicolon ? StartsVersion(units, i) : IsJolietChar(units[i]);
        if (!keep) {
            units[i] = kUnderscore;
            replaced = true;
        }
    }
    return replaced;
}

// A surrogate without its partner (a byte of a name that is not UTF-8 comes
// as one) is no character at all: readers refuse the whole name. Tells
// whether there was one.
bool ReplaceLoneSurrogates(Units& units) {
    bool replaced = false;
    for (size_t i = 0; i < units.size(); ++i) {
        bool paired = IsHighSurrogate(units[i]) && i + 1 < units.size() && IsLowSurrogate(units[i + 1]);
        if (paired) {
            // Steps over the low half, which would otherwise be taken for a lone surrogate on the
            // next round.
            ++i;
        } else if (IsHighSurrogate(units[i]) || IsLowSurrogate(units[i])) {
            units[i] = kReplacement;
            replaced = true;
        }
    }
    return replaced;
}

// Recomposing comes first, so the later steps see the final units. It does not count as a
// replacement: replaced reports only characters that were exchanged for others.
Units FixedUnits(const TCFString& name, bool* replaced) {
    Units original = UnitsOf(name);
    Units units = ReComposeUnicode(original.data(), original.size());
    bool didReplace = ReplaceLoneSurrogates(units);
    // The call must stand left of the "||"; on the right it would be skipped whenever a lone
    // surrogate had been found, leaving forbidden characters in the name.
    didReplace = ReplaceNonJoliet(units) || didReplace;
    if (replaced) *replaced = didReplace;
    return units;
}

// Puts "~" and the number before the extension, so "photo.jpg" with 2 becomes "photo~2.jpg". Only
// the base is shortened, and by one unit more each time the number gains a digit.
Units NumberedName(const Units& identifier, unsigned long number) {
    unsigned long dot;
    size_t baseLength = FindExtension(identifier.data(), identifier.size(), &dot) ? dot : identifier.size();
    Units base(identifier.begin(), identifier.begin() + long(baseLength));
    Units extension(identifier.begin() + long(baseLength), identifier.end());
    std::string suffix = "~" + std::to_string(number);
    base.resize(CutLength(base, kMaxJolietName - extension.size() - suffix.size()));
    Units numbered = base;
    numbered.insert(numbered.end(), suffix.begin(), suffix.end());
    numbered.insert(numbered.end(), extension.begin(), extension.end());
    return numbered;
}

// Every identifier gets length class 0, so clashes are decided by the text alone, unlike the Mac
// final names.
ISONamesInUse::Name InUse(const Units& units) {
    return {StringOf(units), 0};
}

// Gives the identifier the first numbered form no name in use carries.
void MakeUnique(Units& identifier, ISONamesInUse& inUse) {
    const Units original = identifier;
    unsigned long number =
        inUse.AddUnique(InUse(original), [&](unsigned long n) { return InUse(NumberedName(original, n)); });
    if (number != 0) identifier = NumberedName(original, number);
}

} // namespace

// The length byte counts bytes, two per character, so 127 characters (254 bytes) are the most it
// can express; the rest of a longer name is dropped.
void MacToUCS2(const unsigned char* mac, unsigned char* out) {
    int count = std::min<int>(mac[0], kMaxMacUCS2Chars);
    out[0] = UInt8(2 * count);
    for (int i = 0; i < count; ++i)
        PutBE16(out + 1 + 2 * i, MacRomanToUnicode(mac[1 + i]));
}

void UCS2ToMac(const unsigned char* ucs, unsigned char* out) {
    // An odd byte at the end is ignored, because only whole units are read.
    Units units(ucs[0] / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = GetBE16(ucs + 1 + 2 * i);
    UnitsToMac(units, out);
}

// width is the size of out in bytes, so only width / 2 characters of field are read: a 32-byte
// field takes 16. An odd last byte is zeroed.
void ISOToUCS2Field(const char* field, char* out, short width) {
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < width / 2; ++i)
        PutBE16(bytes + 2 * i, MacRomanToUnicode(static_cast<unsigned char>(field[i])));
    if (width % 2) out[width - 1] = 0;
}

// The name is padded with spaces to 127 characters before conversion, which gives 254 bytes to
// copy from. Only a wider field reaches the final loop, which goes on writing spaces as the byte
// pair 00 20.
void UCS2SpaceCopy(const unsigned char* mac, char* out, short width) {
    unsigned char padded[1 + kMaxMacUCS2Chars];
    int count = std::min<int>(mac[0], kMaxMacUCS2Chars);
    padded[0] = kMaxMacUCS2Chars;
    std::memcpy(padded + 1, mac + 1, count);
    std::memset(padded + 1 + count, ' ', kMaxMacUCS2Chars - count);
    unsigned char ucs[1 + 2 * kMaxMacUCS2Chars];
    MacToUCS2(padded, ucs);
    int copied = std::min<int>(width, ucs[0]);
    std::memcpy(out, ucs + 1, copied);
    for (int i = copied; i < width; ++i)
        out[i] = (i % 2) ? ' ' : 0;
}

void CopyJolietToPString(const char* field, unsigned char* out, short width) {
    auto* bytes = reinterpret_cast<const unsigned char*>(field);
    Units units(width / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = GetBE16(bytes + 2 * i);
    // Fields may be padded with spaces, zeros or a mixture, so both are stripped from the end;
    // those inside the name stay.
    while (!units.empty() && (units.back() == kSpace || units.back() == 0))
        units.pop_back();
    UnitsToMac(units, out);
}

// These are the escape sequences by which a supplementary volume descriptor announces UCS-2 levels
// 1, 2 and 3.
bool IsJolietEscapeSequence(const UInt8* sequence) {
    return sequence[0] == '%' && sequence[1] == '/' && (sequence[2] == '@' || sequence[2] == 'C' || sequence[2] == 'E');
}

bool IsJolietChar(unsigned char c) {
    return IsJolietChar(static_cast<unsigned short>(c));
}

bool IsJolietChar(unsigned short c) {
    if (c < 32) return false;
    // ";" is refused here because it is legal only before a version, which a single character
    // cannot show; callers test for it separately.
    return c != '*' && c != '/' && c != ':' && c != ';' && c != '?' && c != '\\';
}

// After the first ";" only digits are accepted, so a second ";" fails. bad is written only on
// failure: it gets the low byte of the offending unit (U+0416 gives 0x16), or 0 when the name is
// too long.
bool IsJolietName(const TCFString& name, unsigned short* bad) {
    Units units = UnitsOf(name);
    unsigned short found = 0;
    bool ok = units.size() <= kMaxJolietName;
    bool inVersion = false;
    for (size_t i = 0; ok && i < units.size(); ++i) {
        UniChar c = units[i];
        if (inVersion ? !IsDigit(c) : (c != kSemicolon && !IsJolietChar(c))) {
            found = c & 0xFF;
            ok = false;
        }
        inVersion = inVersion || c == kSemicolon;
    }
    if (!ok && bad) *bad = found;
    return ok;
}

bool IsJolietName(const unsigned char* name, unsigned char* bad) {
    unsigned char found = 0;
    bool ok = name[0] <= kMaxJolietName;
    bool inVersion = false;
    for (int i = 1; ok && i <= name[0]; ++i) {
        unsigned char c = name[i];
        if (inVersion ? !IsDigit(c) : (c != kSemicolon && !IsJolietChar(c))) {
            found = c;
            ok = false;
        }
        inVersion = inVersion || c == kSemicolon;
    }
    if (!ok && bad) *bad = found;
    return ok;
}

TCFString FixJolietName(const TCFString& name) {
    return StringOf(FixedUnits(name, nullptr));
}

int JolietCompare(const TCFString& a, const TCFString& b) {
    if (a.IsEmpty()) return -1;
    if (b.IsEmpty()) return 1;
    Units unitsA = UnitsOf(a);
    Units unitsB = UnitsOf(b);
    size_t shorter = std::min(unitsA.size(), unitsB.size());
    for (size_t i = 0; i < shorter; ++i)
        if (unitsA[i] != unitsB[i]) return unitsA[i] < unitsB[i] ? -1 : 1;
    // With a common beginning the shorter name sorts first: "ab" against "abc" gives -1. Units are
    // compared by value, so case matters.
    return int(unitsA.size()) - int(unitsB.size());
}

std::vector<UniChar> JolietIdentifier(const TCFString& macName, bool* changed) {
    bool replaced;
    Units units = FixedUnits(macName, &replaced);
    // The cut follows the fixing because recomposing can shorten a name enough to fit whole.
    size_t length = CutLength(units, kMaxJolietName);
    bool cut = length < units.size();
    units.resize(length);
    if (changed) *changed = replaced || cut;
    return units;
}

// The siblings must leave out the identifier's own entry, or it would clash with itself.
std::vector<UniChar> MakeUniqueJolietName(const std::vector<UniChar>& identifier,
                                          const std::vector<std::vector<UniChar>>& siblings) {
    ISONamesInUse inUse;
    for (const Units& sibling : siblings)
        inUse.Add(InUse(sibling));
    Units unique = identifier;
    MakeUnique(unique, inUse);
    return unique;
}

std::vector<std::vector<UniChar>> MakeJolietIdentifiers(const std::vector<TCFString>& macNames,
                                                        std::vector<bool>* changed) {
    std::vector<Units> identifiers;
    std::vector<bool> wasChanged(macNames.size());
    // Precomposing alone shows the same name, yet it is another name than
    // the entry's own: a folder may hold both forms, and both must stay.
    std::vector<bool> notOwn(macNames.size());
    ISONamesInUse inUse;
    for (size_t i = 0; i < macNames.size(); ++i) {
        bool entryChanged;
        identifiers.push_back(JolietIdentifier(macNames[i], &entryChanged));
        wasChanged[i] = entryChanged;
        notOwn[i] = identifiers[i] != UnitsOf(macNames[i]);
        if (!notOwn[i]) inUse.Add(InUse(identifiers[i]));
    }
    // If entry 1 is "a?b" and entry 2 is "a_b", the second is already registered, so the first,
    // now also "a_b", becomes "a_b~1". Entries numbered here join the set, so later ones avoid
    // them too.
    for (size_t i = 0; i < identifiers.size(); ++i)
        if (notOwn[i]) MakeUnique(identifiers[i], inUse);
    if (changed) *changed = wasChanged;
    return identifiers;
}
