/*
 * Checks a table of Unicode decompositions and the code that takes HFS names apart and puts them
 * together again with it. The helpers carry UTF-16 literals into an HFSUniStr255 and back, so a
 * case can state plain strings. The table is first walked raw, then tried through chosen rows in
 * both directions and through a round trip of its multi-character entries. The last tests settle
 * the length limit and the choice between a long and a short composition.
 */
#include "NameTestSupport.h"
#include "src/foundation/text/UUnicodeComposition.h"
#include "src/foundation/text/UnicodeDecompositionTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// The text may have at most 255 units, the room in the name; the longest passed here has 200.
HFSUniStr255 HFS(const std::u16string& text) {
    HFSUniStr255 name{};
    name.length = UInt16(text.size());
    std::copy(text.begin(), text.end(), name.unicode);
    return name;
}

std::u16string Text(const HFSUniStr255& name) {
    return std::u16string(name.unicode, name.unicode + name.length);
}

std::u16string Decomposed(const std::u16string& text) {
    HFSUniStr255 out;
    DecomposeUnicode(HFS(text), out);
    return Text(out);
}

std::u16string Recomposed(const std::u16string& text) {
    HFSUniStr255 out;
    ReComposeUnicode(HFS(text), out);
    return Text(out);
}

} // namespace

TEST(DecompositionTable, HoldsTheEntriesOfItsEra) {
    std::map<int, int> byLength;
    int entries = 0;
    UInt16 previous = 0;
    // An entry is the character, a count and then that many units, so an entry with two units
    // takes four places. A zero character ends the table.
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry += 2 + entry[1]) {
        ++entries;
        ++byLength[entry[1]];
        EXPECT_GT(entry[0], previous) << "entries are in character order";
        previous = entry[0];
    }
    // 17 + 674 + 215 + 36 is 942, so no entry has a length other than 1 to 4.
    EXPECT_EQ(entries, 942);
    EXPECT_EQ(byLength[1], 17);
    EXPECT_EQ(byLength[2], 674);
    EXPECT_EQ(byLength[3], 215);
    EXPECT_EQ(byLength[4], 36);
    EXPECT_EQ(CountDecompositionEntries(), 942u);
}

TEST(DecompositionTable, BuildsATrieOf1163Nodes) {
    ASSERT_TRUE(InitUnicodeTransformer());
    EXPECT_EQ(CountCompositionNodes(), 1163u);
}

TEST(DecompositionTable, DecomposesTheTellingRows) {
    struct Case {
        std::u16string composed;
        std::u16string decomposed;
    };
    const Case cases[] = {
        {u"\u00C0", u"A\u0300"},
        {u"\u0386", u"\u0391\u030D"}, // the old tonos
        {u"\u0390", u"\u03B9\u0308\u030D"},
        {u"\u04D4", u"\u00C6"}, // a single-character entry
        {u"\u0F73", u"\u0F72\u0F71"},
        {u"\uFB4E", u"\u05E4\u05BF"},
        {u"\u1F80", u"\u03B1\u0345\u0313"}, // the iota subscript right after its letter
        {u"\u0340", u"\u0300"},
        {u"\u1FFD", u"\u00B4"},
        {u"\u00E9", u"e\u0301"},
        {u"\uAC00", u"\uAC00"}, // Hangul is not in the table
        {u"\u2126", u"\u2126"}, // nor is U+2000 to U+2FFF
        {u"abc", u"abc"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decomposed(c.composed), c.decomposed) << std::hex << int(c.composed[0]);
}

TEST(DecompositionTable, RecomposesWhatItDecomposes) {
    struct Case {
        std::u16string input;
        std::u16string recomposed;
    };
    // What matches nothing passes through as it is: e, U+0327, U+0306 and x become U+1E1D and x,
    // while e and U+0327 alone stay two units.
    const Case cases[] = {
        {u"e\u0301", u"\u00E9"},         {u"Cafe\u0301 Noe\u0308l", u"Caf\u00E9 No\u00EBl"},
        {u"\u0300", u"\u0300"}, // the singleton U+0340 is never produced
        {u"\u0391\u030D", u"\u0386"},    {u"\u03B1\u0345\u0313\u0300", u"\u1F82"},
        {u"A\u0307", u"A\u0307"}, // a mere prefix of A + U+0307 + U+0304
        {u"A\u0307\u0304", u"\u01E0"},   {u"e\u0327", u"e\u0327"},
        {u"e\u0327\u0306x", u"\u1E1Dx"}, {u"\u0065", u"e"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recomposed(c.input), c.recomposed);
}

TEST(DecompositionTable, RoundTripsEveryMultiCharacterEntry) {
    for (const UInt16* entry = decompositionTbl; entry[0] != 0; entry += 2 + entry[1]) {
        // A single-character entry has no way back: U+0340 gives U+0300, which recomposes to
        // itself.
        if (entry[1] < 2) continue;
        std::u16string composed(1, char16_t(entry[0]));
        std::u16string decomposed = Decomposed(composed);
        EXPECT_EQ(decomposed, std::u16string(entry + 2, entry + 2 + entry[1]));
        EXPECT_EQ(Recomposed(decomposed), composed) << std::hex << entry[0];
    }
}

TEST(DecompositionTable, DecompositionStopsAt255Characters) {
    // Each character becomes two units, 400 in all. 127 pairs fill places 0 to 253, and the e of
    // the next pair takes the last place without its accent.
    std::u16string text(200, u'\u00E9');
    std::u16string out = Decomposed(text);
    ASSERT_EQ(out.size(), 255u);
    EXPECT_EQ(out[253], u'\u0301');
    EXPECT_EQ(out[254], u'e') << "the decomposition that does not fit is cut";
    // The overload that returns a vector is not bound to the 255 units of a name.
    std::vector<UniChar> whole = DecomposeUnicode(reinterpret_cast<const UniChar*>(text.data()), text.size());
    EXPECT_EQ(whole.size(), 400u);
}

TEST(DecompositionTable, ComposeAtTakesTheLongestAcceptedComposition) {
    std::u16string text = u"a\u0302\u0301";
    UniChar composed = 0;
    // The result is the number of units used up, 0 if no composition is accepted. When the filter
    // refuses U+1EA5, which takes three units, the shorter U+00E2 with two is taken instead.
    auto any = [](UniChar) { return true; };
    EXPECT_EQ(ComposeAt(reinterpret_cast<const UniChar*>(text.data()), text.size(), any, composed), 3u);
    EXPECT_EQ(composed, 0x1EA5);
    auto onlyCircumflex = [](UniChar c) { return c == 0x00E2; };
    EXPECT_EQ(ComposeAt(reinterpret_cast<const UniChar*>(text.data()), text.size(), onlyCircumflex, composed),
              2u);
    EXPECT_EQ(composed, 0x00E2);
    auto none = [](UniChar) { return false; };
    EXPECT_EQ(ComposeAt(reinterpret_cast<const UniChar*>(text.data()), text.size(), none, composed), 0u);
}
