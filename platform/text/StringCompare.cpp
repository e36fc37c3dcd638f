// The Mac Roman order of HFS catalog names.
#include "text/StringCompare.h"

#include "text/TextEncodings.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <array>

namespace {

// Every Mac Roman byte in HFS order, lowest first; the bytes of one group are
// equal (a letter and its other case, the space and the no-break space). This
// is the order that HFS volumes are sorted in, and readers search them by it,
// so it must stay exactly as it is, quirks included: the accented capitals
// added to Mac Roman late (0xE5 to 0xF4) sort after every symbol instead of
// with their letters.
struct Group {
    UInt8 byte;
    int other = -1; // the second byte of a group of two
};

// clang-format off
constexpr Group kOrder[] = {
    {0x00}, {0x01}, {0x02}, {0x03}, {0x04}, {0x05},  // ^00 | ^01 | ^02 | ^03 | ^04 | ^05
    {0x06}, {0x07}, {0x08}, {0x09}, {0x0A}, {0x0B},  // ^06 | ^07 | ^08 | ^09 | ^0A | ^0B
    {0x0C}, {0x0D}, {0x0E}, {0x0F}, {0x10}, {0x11},  // ^0C | ^0D | ^0E | ^0F | ^10 | ^11
    {0x12}, {0x13}, {0x14}, {0x15}, {0x16}, {0x17},  // ^12 | ^13 | ^14 | ^15 | ^16 | ^17
    {0x18}, {0x19}, {0x1A}, {0x1B}, {0x1C}, {0x1D},  // ^18 | ^19 | ^1A | ^1B | ^1C | ^1D
    {0x1E}, {0x1F}, {0x20, 0xCA}, {0x21}, {0x22}, {0xD2},  // ^1E | ^1F | space nbsp | ! | " | “
    {0xD3}, {0xC7}, {0xC8}, {0x23}, {0x24}, {0x25},  // ” | « | » | # | $ | %
    {0x26}, {0x27}, {0xD4}, {0xD5}, {0x28}, {0x29},  // & | ' | ‘ | ’ | ( | )
    {0x2A}, {0x2B}, {0x2C}, {0x2D}, {0x2E}, {0x2F},  // * | + | , | - | . | /
    {0x30}, {0x31}, {0x32}, {0x33}, {0x34}, {0x35},  // 0 | 1 | 2 | 3 | 4 | 5
    {0x36}, {0x37}, {0x38}, {0x39}, {0x3A}, {0x3B},  // 6 | 7 | 8 | 9 | : | ;
    {0x3C}, {0x3D}, {0x3E}, {0x3F}, {0x40}, {0x41, 0x61},  // < | = | > | ? | @ | A a
    {0x88, 0xCB}, {0x80, 0x8A}, {0x8B, 0xCC}, {0x81, 0x8C}, {0xAE, 0xBE}, {0x60},  // à À | Ä ä | ã Ã | Å å | Æ æ | `
    {0x87}, {0x89}, {0xBB}, {0x42, 0x62}, {0x43, 0x63}, {0x82, 0x8D},  // á | â | ª | B b | C c | Ç ç
    {0x44, 0x64}, {0x45, 0x65}, {0x83, 0x8E}, {0x8F}, {0x90}, {0x91},  // D d | E e | É é | è | ê | ë
    {0x46, 0x66}, {0x47, 0x67}, {0x48, 0x68}, {0x49, 0x69}, {0x92}, {0x93},  // F f | G g | H h | I i | í | ì
    {0x94}, {0x95}, {0x4A, 0x6A}, {0x4B, 0x6B}, {0x4C, 0x6C}, {0x4D, 0x6D},  // î | ï | J j | K k | L l | M m
    {0x4E, 0x6E}, {0x84, 0x96}, {0x4F, 0x6F}, {0x85, 0x9A}, {0x9B, 0xCD}, {0xAF, 0xBF},  // N n | Ñ ñ | O o | Ö ö | õ Õ | Ø ø
    {0xCE, 0xCF}, {0x97}, {0x98}, {0x99}, {0xBC}, {0x50, 0x70},  // Œ œ | ó | ò | ô | º | P p
    {0x51, 0x71}, {0x52, 0x72}, {0x53, 0x73}, {0xA7}, {0x54, 0x74}, {0x55, 0x75},  // Q q | R r | S s | ß | T t | U u
    {0x86, 0x9F}, {0x9C}, {0x9D}, {0x9E}, {0x56, 0x76}, {0x57, 0x77},  // Ü ü | ú | ù | û | V v | W w
    {0x58, 0x78}, {0x59, 0x79}, {0xD8}, {0x5A, 0x7A}, {0x5B}, {0x5C},  // X x | Y y | ÿ | Z z | [ | backslash
    {0x5D}, {0x5E}, {0x5F}, {0x7B}, {0x7C}, {0x7D},  // ] | ^ | _ | { | | | }
    {0x7E}, {0x7F}, {0xA0}, {0xA1}, {0xA2}, {0xA3},  // ~ | ^7F | † | ° | ¢ | £
    {0xA4}, {0xA5}, {0xA6}, {0xA8}, {0xA9}, {0xAA},  // § | • | ¶ | ® | © | ™
    {0xAB}, {0xAC}, {0xAD}, {0xB0}, {0xB1}, {0xB2},  // ´ | ¨ | ≠ | ∞ | ± | ≤
    {0xB3}, {0xB4}, {0xB5}, {0xB6}, {0xB7}, {0xB8},  // ≥ | ¥ | µ | ∂ | ∑ | ∏
    {0xB9}, {0xBA}, {0xBD}, {0xC0}, {0xC1}, {0xC2},  // π | ∫ | Ω | ¿ | ¡ | ¬
    {0xC3}, {0xC4}, {0xC5}, {0xC6}, {0xC9}, {0xD0},  // √ | ƒ | ≈ | ∆ | … | –
    {0xD1}, {0xD6}, {0xD7}, {0xD9}, {0xDA}, {0xDB},  // — | ÷ | ◊ | Ÿ | ⁄ | €
    {0xDC}, {0xDD}, {0xDE}, {0xDF}, {0xE0}, {0xE1},  // ‹ | › | ﬁ | ﬂ | ‡ | ·
    {0xE2}, {0xE3}, {0xE4}, {0xE5}, {0xE6}, {0xE7},  // ‚ | „ | ‰ | Â | Ê | Á
    {0xE8}, {0xE9}, {0xEA}, {0xEB}, {0xEC}, {0xED},  // Ë | È | Í | Î | Ï | Ì
    {0xEE}, {0xEF}, {0xF0}, {0xF1}, {0xF2}, {0xF3},  // Ó | Ô |  | Ò | Ú | Û
    {0xF4}, {0xF5}, {0xF6}, {0xF7}, {0xF8}, {0xF9},  // Ù | ı | ˆ | ˜ | ¯ | ˘
    {0xFA}, {0xFB}, {0xFC}, {0xFD}, {0xFE}, {0xFF},  // ˙ | ˚ | ¸ | ˝ | ˛ | ˇ
};
// clang-format on

struct Tables {
    std::array<UInt8, 256> weight{}; // position of the byte's group in kOrder
    std::array<UInt8, 256> base{};   // the byte without its accent
    std::array<bool, 256> upper{};   // a capital letter
};

// The byte of the letter that an accented Mac Roman letter is made on, or the
// byte itself.
UInt8 BaseByte(UInt8 byte) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    UChar decomposed[8];
    int32_t length = U_SUCCESS(status)
                         ? unorm2_getDecomposition(nfd, MacRomanToUnicode(byte), decomposed, 8, &status)
                         : -1;
    UInt8 base = byte;
    if (U_SUCCESS(status) && length > 1 && UnicodeToMacRoman(decomposed[0], base)) return base;
    return byte;
}

const Tables& GetTables() {
    static const Tables tables = [] {
        Tables t;
        int weight = 0;
        for (const Group& group : kOrder) {
            t.weight[group.byte] = UInt8(weight);
            if (group.other >= 0) t.weight[group.other] = UInt8(weight);
            ++weight;
        }
        for (int byte = 0; byte < 256; ++byte) {
            t.base[byte] = BaseByte(UInt8(byte));
            t.upper[byte] = u_isupper(MacRomanToUnicode(UInt8(byte)));
        }
        return t;
    }();
    return tables;
}

short Sign(int difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

short RelText(const UInt8* text1, size_t length1, const UInt8* text2, size_t length2, bool caseSensitive,
              bool diacSensitive) {
    const Tables& t = GetTables();
    size_t common = length1 < length2 ? length1 : length2;
    for (size_t i = 0; i < common; ++i) {
        UInt8 a = diacSensitive ? text1[i] : t.base[text1[i]];
        UInt8 b = diacSensitive ? text2[i] : t.base[text2[i]];
        if (t.weight[a] != t.weight[b]) return Sign(t.weight[a] - t.weight[b]);
    }
    if (length1 != length2) return length1 < length2 ? -1 : 1;
    if (caseSensitive) {
        for (size_t i = 0; i < common; ++i) {
            bool upper1 = t.upper[text1[i]], upper2 = t.upper[text2[i]];
            if (upper1 != upper2) return upper1 ? -1 : 1;
        }
    }
    return 0;
}

short RelString(ConstStr255Param str1, ConstStr255Param str2, Boolean caseSensitive, Boolean diacSensitive) {
    return RelText(str1 + 1, str1[0], str2 + 1, str2[0], caseSensitive, diacSensitive);
}
