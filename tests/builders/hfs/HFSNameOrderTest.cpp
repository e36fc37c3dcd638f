// The name orders of HFS and HFS Plus catalogs, which readers search by and
// which must therefore match the formats exactly.
#include "text/FastUnicodeCompare.h"
#include "text/StringCompare.h"
#include "text/TextEncodings.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string MacRoman(const std::u16string& text) {
    std::string out;
    EXPECT_TRUE(UTF16ToMacRoman(reinterpret_cast<const UniChar*>(text.data()), text.size(), out));
    return out;
}

short Rel(const std::string& a, const std::string& b, bool caseSensitive = false, bool diacSensitive = true) {
    return RelText(reinterpret_cast<const UInt8*>(a.data()), a.size(),
                   reinterpret_cast<const UInt8*>(b.data()), b.size(), caseSensitive, diacSensitive);
}

SInt32 Fast(const std::u16string& a, const std::u16string& b) {
    return FastUnicodeCompare(reinterpret_cast<const UniChar*>(a.data()), a.size(),
                              reinterpret_cast<const UniChar*>(b.data()), b.size());
}

TEST(RelString, HFSOrderOfKnownNames) {
    // Each name sorts strictly before the next in an HFS catalog.
    const std::vector<std::u16string> sorted = {
        u"",        u" ",      u"!",      u"\"",     u"\u201Cq", u"#1",     u"(a)",    u"-",      u"0",
        u"10",      u"9",      u":",      u"@",      u"a",       u"A b",    u"ab",     u"\u00E0", u"\u00E4",
        u"\u00E5b", u"\u00E6", u"\u00E1", u"b",      u"c",       u"\u00E7", u"e",      u"\u00E9", u"\u00E8",
        u"\u00EB",  u"i",      u"\u00EF", u"n",      u"\u00F1",  u"o",      u"\u00F6", u"\u00F8", u"\u0153",
        u"\u00F3",  u"s",      u"\u00DF", u"u",      u"\u00FC",  u"\u00FA", u"y",      u"\u00FF", u"z",
        u"[",       u"_",      u"~",      u"\u2020", u"\u00A9",  u"\u221E", u"\u00C2", u"\u0131",
    };
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        std::string a = MacRoman(sorted[i]), b = MacRoman(sorted[i + 1]);
        EXPECT_EQ(Rel(a, b), -1) << i;
        EXPECT_EQ(Rel(b, a), 1) << i;
    }
}

TEST(RelString, CaseIgnoredDiacriticsKept) {
    struct Case {
        std::u16string a, b;
        short expected;
    };
    const Case cases[] = {
        {u"ReadMe", u"README", 0},     {u"\u00C4pfel", u"\u00E4PFEL", 0}, // Ä and ä are one letter
        {u"\u00C6on", u"\u00E6ON", 0}, {u"\u00E9t\u00E9", u"ete", 1},     // accents count
        {u"a\u00A0b", u"a b", 0},                                         // the no-break space is a space
        {u"abc", u"abcd", -1},                                            // a prefix sorts first
        {u"\u00C2me", u"\u00E2me", 1}, // the late capital Â sorts apart from â
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rel(MacRoman(c.a), MacRoman(c.b)), c.expected) << std::string(c.a.begin(), c.a.end());
}

TEST(RelString, OptionsAndLengthPrefixedForm) {
    EXPECT_EQ(Rel("Abc", "abc", true, true), -1);
    EXPECT_EQ(Rel("abc", "Abc", true, true), 1);
    EXPECT_EQ(Rel(MacRoman(u"\u00E9t\u00E9"), "ete", false, false), 0);
    EXPECT_EQ(Rel(MacRoman(u"\u00E9t\u00E9"), "etf", false, false), -1);
    const unsigned char one[] = {3, 'a', 'b', 'c'}, two[] = {3, 'A', 'B', 'D'};
    EXPECT_EQ(RelString(one, two, false, true), -1);
    EXPECT_EQ(RelString(two, one, false, true), 1);
}

TEST(RelString, EveryByteHasOnePlace) {
    // No two bytes are equal except the known pairs: every letter with its
    // other case, Æ æ, Ø ø, Œ œ, and the two spaces.
    int equalPairs = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = a + 1; b < 256; ++b) {
            UInt8 x = UInt8(a), y = UInt8(b);
            if (RelText(&x, 1, &y, 1, false, true) == 0) ++equalPairs;
            EXPECT_EQ(RelText(&x, 1, &y, 1, false, true), -RelText(&y, 1, &x, 1, false, true));
        }
    }
    EXPECT_EQ(equalPairs, 26 + 13 + 1); // 26 ASCII letters, 13 accented and ligature pairs, the spaces
}

TEST(FastUnicodeCompare, KnownOrderings) {
    struct Case {
        std::u16string a, b;
        SInt32 expected;
    };
    const Case cases[] = {
        {u"ReadMe", u"README", 0},
        {u"a", u"B", -1},
        {u"Z", u"a", 1},                       // folded: z after a
        {u"\u00C6ther", u"\u00E6THER", 0},     // Æ has no decomposition: folded
        {u"\u00C9", u"\u00E9", -1},            // precomposed letters are not folded
        {u"E\u0301", u"e\u0301", 0},           // decomposed ones are
        {u"\u0391\u03A9", u"\u03B1\u03C9", 0}, // Greek
        {u"\u0416\u0402", u"\u0436\u0452", 0}, // Cyrillic
        {u"\u0531", u"\u0561", 0},             // Armenian
        {u"\u10A0", u"\u10D0", 0},             // Georgian capitals fold to the everyday letters
        {u"\u2160", u"\u2170", 0},             // Roman numerals
        {u"\uFF21", u"\uFF41", 0},             // full-width
        {u"\u1E00", u"\u1E01", -1},            // Latin Extended Additional: not folded
        {u"a\u200Db", u"ab", 0},               // joiners are ignored
        {u"\uFEFFab", u"ab", 0},
        {u"ab", u"abc", -1},
        {std::u16string(u"a\0", 2), u"ab", 1}, // U+0000 sorts after everything
        {u"", u"", 0},
        {u"\u200C", u"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fast(c.a, c.b), c.expected) << int(c.a.empty() ? 0 : c.a[0]);
        EXPECT_EQ(Fast(c.b, c.a), -c.expected) << int(c.a.empty() ? 0 : c.a[0]);
    }
}

// Every unit the table folds is a Unicode 2.0 character without a canonical
// decomposition, folded to its lower-case form (ICU's data, except that
// Georgian capitals go to the everyday letters of that era).
TEST(FastUnicodeCompare, FoldingAgreesWithUnicodeData) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
    ASSERT_TRUE(U_SUCCESS(status));
    int folded = 0;
    for (UChar32 unit = 1; unit < 0x10000; ++unit) {
        UniChar to = HFSPlusFoldCase(UniChar(unit));
        if (to == unit || to == 0) continue;
        ++folded;
        UVersionInfo age;
        u_charAge(unit, age);
        EXPECT_LE(age[0], 2) << std::hex << unit;
        UChar decomposition[8];
        UErrorCode decompositionStatus = U_ZERO_ERROR;
        EXPECT_LT(unorm2_getDecomposition(nfd, unit, decomposition, 8, &decompositionStatus), 0)
            << std::hex << unit;
        UChar32 lower = (unit >= 0x10A0 && unit <= 0x10C5) ? unit + 0x30 : u_tolower(unit);
        EXPECT_EQ(to, lower) << std::hex << unit;
    }
    EXPECT_EQ(HFSPlusFoldCase(0), 0xFFFF);
    EXPECT_EQ(folded, 312); // guards the table against edits
}

} // namespace
