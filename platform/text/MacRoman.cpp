// Mac Roman: the table of the upper half (the lower half is ASCII) and the
// conversions to and from UTF-16. The table is the one of Mac OS 8.5 and
// later, with the euro sign at 0xDB.
#include "text/TextEncodings.h"

#include <unicode/unorm2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<UniChar, 128> kUpperHalf = {
    // 0x80
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    // 0x90
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    // 0xA0
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    // 0xB0
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    // 0xC0
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    // 0xD0
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    // 0xE0
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    // 0xF0
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// The upper half sorted by character, for the way back.
using ReverseEntry = std::pair<UniChar, UInt8>;
constexpr std::array<ReverseEntry, 128> MakeReverse() {
    std::array<ReverseEntry, 128> entries{};
    for (size_t i = 0; i < 128; ++i)
        entries[i] = {kUpperHalf[i], UInt8(0x80 + i)};
    std::sort(entries.begin(), entries.end());
    return entries;
}
constexpr std::array<ReverseEntry, 128> kReverse = MakeReverse();

const UNormalizer2* NFC() {
    static const UNormalizer2* nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* n = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return nfc;
}

}  // namespace

UniChar MacRomanToUnicode(UInt8 byte) {
    return byte < 0x80 ? UniChar(byte) : kUpperHalf[byte - 0x80];
}

bool UnicodeToMacRoman(UniChar ch, UInt8& byte) {
    if (ch < 0x80) {
        byte = UInt8(ch);
        return true;
    }
    auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{ch, 0},
                               [](const ReverseEntry& a, const ReverseEntry& b) { return a.first < b.first; });
    if (it == kReverse.end() || it->first != ch)
        return false;
    byte = it->second;
    return true;
}

size_t UnicodeToMacRomanPrefix(const UniChar* units, size_t count, UInt8& byte) {
    if (count == 0)
        return 0;
    if (count >= 2 && units[1] >= 0x0300 && u_getCombiningClass(units[1]) != 0) {
        if (const UNormalizer2* nfc = NFC()) {
            UChar32 composed = unorm2_composePair(nfc, units[0], units[1]);
            if (composed > 0 && composed <= 0xFFFF && UnicodeToMacRoman(UniChar(composed), byte))
                return 2;
        }
    }
    return UnicodeToMacRoman(units[0], byte) ? 1 : 0;
}

bool MacRomanToUTF16(const UInt8* bytes, size_t count, std::u16string& out) {
    out.clear();
    out.reserve(count);
    for (size_t i = 0; i < count; ++i)
        out.push_back(char16_t(MacRomanToUnicode(bytes[i])));
    return true;
}

bool UTF16ToMacRoman(const UniChar* units, size_t count, std::string& out, char replacement) {
    out.clear();
    out.reserve(count);
    size_t i = 0;
    while (i < count) {
        UInt8 byte = 0;
        size_t used = UnicodeToMacRomanPrefix(units + i, count - i, byte);
        if (used == 0) {
            if (replacement == 0)
                return false;
            out.push_back(replacement);
            // One replacement for a whole surrogate pair.
            used = (U16_IS_LEAD(units[i]) && i + 1 < count && U16_IS_TRAIL(units[i + 1])) ? 2 : 1;
        } else {
            out.push_back(char(byte));
        }
        i += used;
    }
    return true;
}

bool FitsMacRoman(const UniChar* units, size_t count) {
    size_t i = 0;
    while (i < count) {
        UInt8 byte = 0;
        size_t used = UnicodeToMacRomanPrefix(units + i, count - i, byte);
        if (used == 0)
            return false;
        i += used;
    }
    return true;
}
