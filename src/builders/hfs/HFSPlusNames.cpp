// The platform runs the Roman script only, so every Mac name is Mac Roman
// (text encoding 0) and converts through the built-in Mac Roman table, then
// decomposes by the built-in HFS Plus decomposition table.
#include "src/builders/hfs/HFSPlusNames.h"

#include "base/Endian.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/text/UUnicodeComposition.h"
#include "text/FastUnicodeCompare.h"
#include "text/TextEncodings.h"

#include <algorithm>
#include <cstring>
#include <string>

// Must succeed before names are converted, because it sets up the Unicode tables that
// decomposition uses.
bool InitHFSPlusNameTransformer() {
    return InitUnicodeTransformer();
}

void UniStrCopy(const unsigned char* name, HFSUniStr255& uniName, unsigned long& encoding) {
    std::u16string text;
    MacRomanToUTF16(name + 1, name[0], text);
    std::vector<UniChar> decomposed =
        DecomposeUnicode(reinterpret_cast<const UniChar*>(text.data()), text.size());
    // Decomposition can lengthen a name: 200 bytes of "é" become 400 units, a letter and an accent
    // each. Only the first 255 fit, so the cut may part a letter from its accent.
    size_t length = std::min<size_t>(decomposed.size(), 255);
    uniName.length = UInt16(length);
    std::copy_n(decomposed.begin(), length, uniName.unicode);
    encoding = kTextEncodingMacRoman;
}

namespace {

constexpr UniChar kReplacementCharacter = 0xFFFD;

bool IsLeadSurrogate(UniChar unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(UniChar unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::vector<UniChar> UnitsOf(const TCFString& text) {
    std::vector<UniChar> units(size_t(text.Length()));
    // An empty name skips the call, as there is no buffer to fill.
    if (!units.empty()) text.Unicode(long(units.size()), units.data());
    return units;
}

// Lone surrogates become U+FFFD and ':' becomes '/'; pairs stay.
void MendUnits(std::vector<UniChar>& units) {
    for (size_t i = 0; i < units.size(); ++i) {
        UniChar& unit = units[i];
        // A pair is stepped over whole, so its trail unit is not taken for a lone one: D83D DE00
        // stays, while D83D followed by "a" becomes FFFD and "a". The bound check makes a lead
        // unit at the very end a lone one.
        if (IsLeadSurrogate(unit) && i + 1 < units.size() && IsTrailSurrogate(units[i + 1]))
            ++i;
        else if (IsLeadSurrogate(unit) || IsTrailSurrogate(unit))
            unit = kReplacementCharacter;
        else if (unit == ':')
            unit = '/';
    }
}

} // namespace

std::u16string HFSPlusStoredName(const TCFString& macName) {
    std::vector<UniChar> units = UnitsOf(macName);
    MendUnits(units);
    // ASCII has nothing to decompose, and most names are ASCII.
    if (std::all_of(units.begin(), units.end(), [](UniChar unit) { return unit < 0x80; }))
        return std::u16string(units.begin(), units.end());
    std::vector<UniChar> decomposed = DecomposeUnicode(units.data(), units.size());
    return std::u16string(decomposed.begin(), decomposed.end());
}

std::string HFSStoredName(const TCFString& macName) {
    std::vector<UniChar> units = UnitsOf(macName);
    MendUnits(units);
    std::string bytes;
    // Mending has turned lone surrogates into U+FFFD, which Mac Roman lacks, so they end up as '_'
    // too.
    UTF16ToMacRoman(units.data(), units.size(), bytes, '_');
    return bytes;
}

SInt32 UniStrCmp(const HFSUniStr255& a, const HFSUniStr255& b) {
    return FastUnicodeCompare(a.unicode, a.length, b.unicode, b.length);
}

void HFSPlusMakeExtent(UInt32 start, UInt32 count, UInt32 blockSize, UInt8* fork) {
    // Clears the seven extent slots after the first, which must read as empty.
    std::memset(fork, 0, kHFSPlusForkSize);
    // Widened before multiplying: 2,000,000 blocks of 4096 bytes make 8,192,000,000, more than 32
    // bits hold.
    WriteBE64(fork + kHFSPlusForkLogicalSize, UInt64(count) * blockSize);
    WriteBE32(fork + kHFSPlusForkClumpSize, blockSize);
    WriteBE32(fork + kHFSPlusForkTotalBlocks, count);
    WriteBE32(fork + kHFSPlusForkExtents, start);
    WriteBE32(fork + kHFSPlusForkExtents + 4, count);
}
