/*
 * Tests the conversion of UTF-16 names to Mac Roman names of limited length. UDFToGenericName
 * writes a name unchanged when it can; otherwise it replaces characters, shortens the stem and
 * inserts a mark computed from the whole original name, so that shortened names remain distinct.
 * ExpectedMark computes that mark independently. The tests below it take the parts one by one: the
 * checksum, the search for an extension, the count of convertible characters, and the converters
 * in both directions.
 */
#include "NameTestSupport.h"
#include "src/foundation/text/UMacRomanText.h"
#include "src/foundation/text/UNameConversion.h"
#include "text/TextEncodings.h"

#include <gtest/gtest.h>

namespace {

struct Generic {
    bool ok;
    std::string name;
    bool exact;
};

Generic ToGeneric(const std::u16string& name, unsigned long maxLength) {
    PStr out;
    // Neither true nor false, so a flag that the call left alone is not taken for exact.
    unsigned char exact = 2;
    bool ok = UDFToGenericName(out.data(), maxLength, reinterpret_cast<const UniChar*>(name.data()),
                               name.size(), &exact);
    return {ok, out.str(), exact == 1};
}

} // namespace

TEST(NameTransformer, RunsRomanOnly) {
    // The set-up state is shared by the whole process, so it is cleared first in case something
    // ran before.
    UnInitNameTransformer();
    EXPECT_FALSE(InitNameTransformer(0));
    UnInitNameTransformer();
    EXPECT_TRUE(InitNameTransformer(~0ul));
    // The same argument failed above on a fresh state; here the earlier success still holds.
    EXPECT_TRUE(InitNameTransformer(0)) << "set up once, for the run";
    UnInitNameTransformer();
}

TEST(NameTransformer, WritesNamesThatFitAsTheyAre) {
    struct Case {
        std::u16string name;
        unsigned long maxLength;
        std::string expected;
    };
    // The limit counts Mac Roman bytes after composing, not UTF-16 units, so the last row fits
    // although it has eight units.
    const Case cases[] = {
        {u"Read Me", 31, "Read Me"},
        {u"na\u00EFve", 31, "na\x95ve"},         // in Mac Roman
        {u"Cafe\u0301", 31, "Caf\x8E"},          // decomposed, composed on the way
        {u"Brand\u2122", 31, "Brand\xAA"},       // the simple trade mark sign
        {u"\u03A9mega.doc", 31, "\xBDmega.doc"}, // Mac Roman has a capital omega
        {u"", 31, ""},
        {std::u16string(31, u'x'), 31, std::string(31, 'x')},
        {u"e\u0301e\u0301e\u0301e\u0301", 4, "\x8E\x8E\x8E\x8E"}, // 8 units, 4 bytes
    };
    for (const Case& c : cases) {
        Generic g = ToGeneric(c.name, c.maxLength);
        EXPECT_TRUE(g.ok);
        EXPECT_TRUE(g.exact);
        EXPECT_EQ(g.name, c.expected);
    }
}

TEST(NameTransformer, MarksNamesItHadToChange) {
    const std::u16string longName = u"A rather long document name for the disc.txt";
    // 42 units cut to 31: the mark and ".txt" take four each, which leaves the 23 of "Some very
    // long document".
    const std::u16string fortyTwo = u"Some very long document name for you.2.txt";
    ASSERT_EQ(fortyTwo.size(), 42u);
    struct Case {
        std::u16string name;
        unsigned long maxLength;
        std::string expected;
    };
    // A run of unusable characters becomes a single underscore, yet "a:b" and "a::b" get different
    // marks, since these come from the original. The mark goes before the extension if there is a
    // usable one. ".profile" is too long to count as one, so its text is cut away and 27 letters
    // and the mark remain.
    const Case cases[] = {
        {u"a:b", 31, "a_b" + ExpectedMark(u"a:b")},
        {u"a::b", 31, "a_b" + ExpectedMark(u"a::b")},
        {u"a:b.txt", 31, "a_b" + ExpectedMark(u"a:b.txt") + ".txt"},
        {u"x.a:b", 31, "x.a_b" + ExpectedMark(u"x.a:b")},
        {fortyTwo, 31, "Some very long document" + ExpectedMark(fortyTwo) + ".txt"},
        {longName, 31, "A rather long document " + ExpectedMark(longName) + ".txt"},
        {u"\u03B1\u03B2c.doc", 31, "_c" + ExpectedMark(u"\u03B1\u03B2c.doc") + ".doc"},
        {u"x\u03B1.\u03B2", 31, "x_._" + ExpectedMark(u"x\u03B1.\u03B2")}, // extension lacks Mac Roman
        {std::u16string(40, u'n') + u".profile", 31,
         std::string(27, 'n') + ExpectedMark(std::u16string(40, u'n') + u".profile")},
    };
    for (const Case& c : cases) {
        Generic g = ToGeneric(c.name, c.maxLength);
        EXPECT_TRUE(g.ok);
        EXPECT_FALSE(g.exact);
        EXPECT_EQ(g.name, c.expected);
        EXPECT_LE(g.name.size(), std::max<size_t>(c.maxLength, 4));
    }
}

TEST(NameTransformer, FailsWhenNotEvenTheMarkFits) {
    // A mark takes four bytes, so a limit of 3 cannot hold even that.
    EXPECT_FALSE(ToGeneric(u"abcdef", 3).ok);
}

TEST(NameTransformer, MarkDependsOnTheWholeName) {
    // The two names differ only in unit 41, far beyond the 23 letters that are kept, so the marks
    // alone tell the results apart.
    std::u16string a = std::u16string(40, u'z') + u"1.txt";
    std::u16string b = std::u16string(40, u'z') + u"2.txt";
    EXPECT_NE(ToGeneric(a, 31).name, ToGeneric(b, 31).name);
}

TEST(NameTransformer, MakeCRCShowsTheLowTwelveBits) {
    std::u16string name = u"a:b";
    // A length byte, then "#" and three hex digits.
    unsigned char mark[5];
    MakeCRC(reinterpret_cast<const UniChar*>(name.data()), name.size(), mark);
    ASSERT_EQ(mark[0], 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(mark + 1), 4), ExpectedMark(name));
    const unsigned char bytes[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The same check value as for CRC16 with a start of 0.
    EXPECT_EQ(UDFChecksum(bytes, 9), 0x31C3);
}

TEST(NameTransformer, FindsExtensionsNearTheEnd) {
    struct Case {
        std::u16string name;
        bool found;
        unsigned long dot;
    };
    // The dot must have at least two units before it: "ab.c" counts and "a.b" does not. Five units
    // after the dot still pass, and a dot at the very end is no extension.
    const Case cases[] = {
        {u"report.txt", true, 6}, {u"archive.tar.gz", true, 11},
        {u"name.", false, 0},     {u".profile", false, 0},
        {u"a.b", false, 0},       {u"ab.c", true, 2},
        {u"x.longer", false, 0},  {u"xy.ext12", true, 2},
        {u"x.ext12", false, 0},   {u"", false, 0},
    };
    for (const Case& c : cases) {
        unsigned long dot = 0;
        bool found = FindExtension(reinterpret_cast<const UniChar*>(c.name.data()), c.name.size(), &dot);
        EXPECT_EQ(found, c.found);
        // The position means something only when an extension was found.
        if (found) {
            EXPECT_EQ(dot, c.dot);
        }
    }
}

TEST(NameTransformer, CountsLegalCharacters) {
    std::u16string name = u"ab\u00E9:cd";
    const UniChar* units = reinterpret_cast<const UniChar*>(name.data());
    // Counting stops at the colon; the accented letter before it has a Mac Roman form and is
    // counted.
    EXPECT_EQ(CountLegalChars(units, name.size()), 3u);
    EXPECT_EQ(CountLegalChars(units, 2), 2u);
    unsigned char simple = 2;
    unsigned char out[8] = {0};
    EXPECT_EQ(CountLegalCharsAndConvert(units, name.size(), &simple, 8, out), 3u);
    EXPECT_FALSE(simple);
    // The flag still holds false from the call before, so the true expected next must come from
    // this one.
    EXPECT_EQ(CountLegalCharsAndConvert(units, 2, &simple, 8, out), 2u);
    EXPECT_TRUE(simple);
    EXPECT_EQ(out[0], 'a');
}

TEST(NameTransformer, ConvertsMacTextBack) {
    const char text[] = "Caf\x8E";
    UniChar out[8];
    // Goes in as the room in bytes and comes back as the bytes written, so it has to be set again
    // before each call.
    UInt16 bytes = sizeof out;
    EXPECT_TRUE(ConvertMacToUnicode(text, 4, out, &bytes));
    ASSERT_EQ(bytes, 8);
    EXPECT_EQ(out[3], 0x00E9);
    bytes = 4;
    EXPECT_TRUE(ConvertMacToUnicode(text, 4, out, &bytes));
    // Four bytes hold two units; the cut is reported through the count and not as a failure.
    EXPECT_EQ(bytes, 4) << "text that does not fit is cut";
    bytes = sizeof out;
    EXPECT_TRUE(ConvertMacToUnicode(text, 0, out, &bytes));
    EXPECT_EQ(bytes, 0);
}

TEST(MacRomanText, StopsWhereTheConverterWould) {
    // The third character, a Greek alpha, has no Mac Roman form, so two units are read and two
    // bytes written before it stops.
    std::u16string name = u"ab\u03B1c";
    ByteCount read = 0;
    ByteCount written = 0;
    UInt8 out[8];
    EXPECT_EQ(simpleUnicodeToText(reinterpret_cast<const UniChar*>(name.data()), name.size(), out, 8, &read,
                                  &written),
              kTECUsedFallbacksStatus);
    EXPECT_EQ(read, 2u);
    EXPECT_EQ(written, 2u);
    // Room for one byte but two units to convert: the byte that fits is still written and counted.
    EXPECT_EQ(simpleUnicodeToText(reinterpret_cast<const UniChar*>(name.data()), 2, out, 1, &read, &written),
              kTECOutputBufferFullStatus);
    EXPECT_EQ(written, 1u);
    PStr replaced;
    // Five characters' worth of units make four characters, as the pair is two units. Unlike the
    // converter above, this function goes on past what it cannot convert.
    std::u16string withPair = u"a\U0001F600b\u03B1";
    UnicodeToMacRomanName(reinterpret_cast<const UniChar*>(withPair.data()), withPair.size(), replaced.data(),
                          255);
    EXPECT_EQ(replaced.str(), "a_b_") << "one replacement per character, surrogate pairs included";
}
