/*
 * Tests TCFString, the text class that wraps a Core Foundation string, by comparing results with
 * literal text. S turns a UTF-8 literal into a TCFString and UTF8Of turns a result back, so many
 * checks go in and out through these two helpers. The larger groups of cases are tables that one
 * loop runs, with the input added to the failure message. The tests share no state; the one that
 * needs resources sets up a resource file of its own.
 */
#include "src/foundation/text/TCFString.h"
#include "files/Files.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "tests/platform/carbon/TempResourceFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TCFString S(const char* utf8) {
    return TCFString(utf8, kCFStringEncodingUTF8);
}

std::string UTF8Of(const TCFString& s) {
    // Length counts UTF-16 units, and a unit needs at most three bytes in UTF-8, so four per unit
    // is ample. The extra byte is for the terminator, which the size passed to UTF8 leaves out.
    std::vector<char> text(s.Length() * 4 + 1);
    return s.UTF8(long(text.size() - 1), text.data());
}

TEST(TCFString, PlugParamsRunsInOrderOnTheChangedText) {
    struct Case {
        const char* text;
        const char *p0, *p1, *p2, *p3;
        const char* expected;
    };
    // Parameters are plugged in from ^0 up to ^3, one occurrence for each, and an empty one leaves
    // its placeholder alone. With "^0", p0 "^1" and p1 "z", the first step gives "^1" and the
    // second gives "z".
    const Case cases[] = {
        {"^0 and ^0", "x", "", "", "", "x and ^0"},
        {"^0 and ^0", "", "", "", "", "^0 and ^0"},
        {"^1^0", "a", "b", "", "", "ba"},
        {"^0", "^1", "z", "", "", "z"},
        {"^0 ^3", "x", "^2", "^3", "w", "x w"}, // ^2 inside p1 is not there when p2 runs
        {"^1-^2", "", "one", "", "three", "one-^2"},
        {"no placeholders", "x", "y", "z", "w", "no placeholders"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8Of(S(c.text).PlugParams(S(c.p0), S(c.p1), S(c.p2), S(c.p3))), c.expected) << c.text;
    }
}

TEST(TCFString, SuffixAndRemoveSuffix) {
    struct Case {
        const char* name;
        const char* suffix;
        const char* withoutSuffix;
    };
    // Suffix runs from the last period to the end, while RemoveSuffix is choosier: ".0 final" is
    // reported as the suffix of "Vol 1.0 final" but stays on the name. A name that is all suffix,
    // like ".profile", becomes empty.
    const Case cases[] = {
        {"archive.tar.gz", ".gz", "archive.tar"},
        {"README", "", "README"},
        {"Vol 1.0 final", ".0 final", "Vol 1.0 final"},
        {"Disc 1.2 copy", ".2 copy", "Disc 1.2 copy"},
        {".profile", ".profile", ""},
        {"name.", ".", "name"},
        {"My Disc.iso", ".iso", "My Disc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTF8Of(S(c.name).Suffix()), c.suffix) << c.name;
        EXPECT_EQ(UTF8Of(S(c.name).RemoveSuffix()), c.withoutSuffix) << c.name;
    }
}

TEST(TCFString, PrefixAndSuffixTests) {
    EXPECT_FALSE(S("ab").HasPrefix(S("abc"), false));
    EXPECT_TRUE(S("abcdef").HasPrefix(S("abc"), false));
    EXPECT_FALSE(S("ABCdef").HasPrefix(S("abc"), false));
    EXPECT_TRUE(S("ABCdef").HasPrefix(S("abc"), true));
    // HasSuffix ignores case without being told to, whereas HasPrefix has an argument for it. The
    // match must be at the very end, so ".app" isn't found in "Tool.apps".
    EXPECT_TRUE(S("Tool.app").HasSuffix(S(".APP")));
    EXPECT_FALSE(S("Tool.apps").HasSuffix(S(".app")));
    EXPECT_FALSE(S("pp").HasSuffix(S(".app")));
}

TEST(TCFString, ToLongAndTheCompleteNumberRule) {
    struct Case {
        const char* text;
        long value;
        bool complete;
    };
    // The base follows the prefix, so "0x10" is 16 and "010" is octal 8. Complete means that
    // nothing is left after the number: "12 " gives 12 but isn't complete because of the space,
    // while an empty text counts as a complete 0.
    const Case cases[] = {
        {"0x10", 16, true},   {"12abc", 12, false}, {"", 0, true},
        {"  -42", -42, true}, {"010", 8, true},     {"abc", 0, false},
        {"+7", 7, true},      {"12 ", 12, false},   {"4294967296", 4294967296L, true},
    };
    for (const Case& c : cases) {
        // 2 is neither answer and reads as true, so a conversion that left the flag unset would
        // fail the rows that expect false. It is put back before the second call for the same
        // reason.
        unsigned char complete = 2;
        EXPECT_EQ(S(c.text).ToLong(&complete), c.value) << '"' << c.text << '"';
        EXPECT_EQ(bool(complete), c.complete) << '"' << c.text << '"';
        complete = 2;
        EXPECT_EQ(S(c.text).ToLongLong(&complete).Value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(bool(complete), c.complete) << '"' << c.text << '"';
    }
    EXPECT_EQ(S("-9223372036854775807").ToLongLong().Value(), -9223372036854775807LL);
}

TEST(TCFString, FinderOrder) {
    // Runs of digits compare as numbers, so 2 comes before 10, although the character '1' sorts
    // before '2'. With true as the last argument, texts that differ in case alone are equal.
    EXPECT_EQ(S("Track 2").FinderCompareTo(S("Track 10"), true), -1);
    EXPECT_EQ(S("Track 10").FinderCompareTo(S("Track 2"), true), 1);
    EXPECT_EQ(S("abc").FinderCompareTo(S("ABC"), true), 0);
    EXPECT_EQ(S("abc").FinderCompareTo(S("abd"), false), -1);
    EXPECT_EQ(S("").FinderCompareTo(S("a"), true), -1);

    // Only the first 255 units of a name take part, as in an HFS Plus name.
    std::string longA(300, 'a');
    // The two names first differ at index 255, one past the last unit compared, so they count as
    // equal.
    std::string longB = std::string(255, 'a') + "b";
    EXPECT_EQ(S(longA.c_str()).FinderCompareTo(S(longB.c_str()), true), 0);
}

TEST(TCFString, FinderCompareNullTextsSortFirstAndRawOrderIsKept) {
    const unsigned short a[] = {'a'};
    // A null pointer goes with length 0: two such texts are equal, and one alone sorts before a
    // text of one unit.
    EXPECT_EQ(TCFString::FinderCompare(0, nullptr, 0, nullptr, false, true), 0);
    EXPECT_EQ(TCFString::FinderCompare(0, nullptr, 1, a, false, true), -1);
    EXPECT_EQ(TCFString::FinderCompare(1, a, 0, nullptr, false, true), 1);

    // Case alone differs: equivalence ignores it, the case-sensitive
    // collation orders it with a weak value that FinderCompareTo's non-strict
    // mode treats as equal.
    const unsigned short upper[] = {'A'};
    long order = TCFString::FinderCompare(1, a, 1, upper, true, false);
    EXPECT_NE(order, 0);
    EXPECT_EQ(TCFString::FinderCompare(1, a, 1, upper, false, true), 0);
}

TEST(TCFString, ConversionsOut) {
    char c[64];
    unsigned char p[64];

    // Neither Mac Roman nor the system encoding can express it.
    TCFString japanese = S("\xE6\x97\xA5\xE6\x9C\xAC");
    // CString and PString take their arguments in opposite order. The limit is 63 for a 64-byte
    // buffer, which leaves one byte for the C terminator or the Pascal length byte.
    EXPECT_STREQ(japanese.CString(63, c), "<CANNOT DISPLAY>");
    japanese.PString(p, 63);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "<CANNOT DISPLAY>");
    // The replacement text obeys the limit too: its 16 characters are cut to the first 6, and the
    // length byte says 6.
    japanese.PString(p, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "<CANNO");

    TCFString cafe = S("Caf\xC3\xA9");
    EXPECT_STREQ(cafe.CString(63, c), "Caf\x8E"); // Mac Roman
    cafe.PString(p, 63);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "Caf\x8E");
    EXPECT_STREQ(TCFString().CString(63, c), "");
    EXPECT_EQ(TCFString().PString(p, 63)[0], 0);

    // UTF-8 copies whole characters that fit.
    EXPECT_STREQ(cafe.UTF8(4, c), "Caf");
    // E-acute takes two bytes, so the whole text needs 5, not counting the terminator. With room
    // for 4, half the character would fit, and it is dropped whole.
    EXPECT_STREQ(cafe.UTF8(5, c), "Caf\xC3\xA9");

    // The third unit is a marker that must survive: Unicode copies the two units asked for out of
    // four and adds no terminator.
    unsigned short units[3] = {0, 0, 0xFFFF};
    cafe.Unicode(2, units);
    EXPECT_EQ(units[0], 'C');
    EXPECT_EQ(units[1], 'a');
    EXPECT_EQ(units[2], 0xFFFF);
}

TEST(TCFString, HFSNamesHoldAtMost255Units) {
    std::string longName(300, 'n');
    HFSUniStr255 name;
    // HFSUniStr255 has room for 255 units, so index 254 is the last one and the remaining 45 of
    // the 300 are dropped.
    S(longName.c_str()).HFSUniStr(name);
    EXPECT_EQ(name.length, 255);
    EXPECT_EQ(name.unicode[254], 'n');
    EXPECT_EQ(TCFString(name).Length(), 255);

    S("Disc").HFSUniStr(name);
    EXPECT_EQ(name.length, 4);
    EXPECT_EQ(UTF8Of(TCFString(name)), "Disc");

    name.length = 1000; // a damaged record reads no further than its array
    EXPECT_EQ(TCFString(name).Length(), 255);
}

TEST(TCFString, NumbersToText) {
    // The casts choose the overload, and several values sit at the edge of their type, where a
    // wrong width or sign would show. 18446744073709551615, for one, would print as -1 if taken as
    // signed.
    EXPECT_EQ(UTF8Of(TCFString::Int(short(-32768))), "-32768");
    EXPECT_EQ(UTF8Of(TCFString::Int((unsigned char)(255))), "255");
    EXPECT_EQ(UTF8Of(TCFString::Int((unsigned short)(65535))), "65535");
    EXPECT_EQ(UTF8Of(TCFString::Int(-7)), "-7");
    EXPECT_EQ(UTF8Of(TCFString::Int(-4294967296L)), "-4294967296");
    EXPECT_EQ(UTF8Of(TCFString::Int(18446744073709551615UL)), "18446744073709551615");
    EXPECT_EQ(UTF8Of(TCFString::Int(Int64(-1LL << 40))), "-1099511627776");
    EXPECT_EQ(UTF8Of(TCFString::Double(1.5)), "1.500000");
    // 1.25 is exact in binary, so this is a true tie, and it goes to the even digit: 1.2, not 1.3.
    EXPECT_EQ(UTF8Of(TCFString::Double(1.25, "%.1f")), "1.2");
    EXPECT_EQ(UTF8Of(TCFString::CFPrintf(S("%@ has %d tracks"), S("Disc"), 12)), "Disc has 12 tracks");
}

TEST(TCFString, ConstructionAlwaysHoldsAString) {
    EXPECT_TRUE(TCFString(static_cast<CFStringRef>(nullptr)).IsEmpty());
    // Null pointers and bytes that can't be decoded give an empty text instead of an error, and
    // StringRef isn't null even then.
    EXPECT_NE(TCFString(static_cast<CFStringRef>(nullptr)).StringRef(), nullptr);
    EXPECT_TRUE(TCFString(static_cast<const char*>(nullptr), kCFStringEncodingASCII).IsEmpty());
    EXPECT_TRUE(TCFString("\xFF", kCFStringEncodingUTF8).IsEmpty()); // not UTF-8
    EXPECT_EQ(TCFString().StringRef(), TCFString::Empty.StringRef());

    // \x05 is the Pascal length byte. The hex escape ends there because H isn't a hex digit; a
    // word starting with A to F would be drawn into it.
    const unsigned char pascal[] = "\x05Hello";
    EXPECT_EQ(UTF8Of(TCFString(pascal, TCFString::DefaultEncoding())), "Hello");
    const unsigned short units[] = {'H', 'i'};
    EXPECT_EQ(UTF8Of(TCFString(2, units)), "Hi");
    EXPECT_EQ(UTF8Of(TCFString::kCannotDisplayCFString), "<CANNOT DISPLAY>");
}

TEST(TCFString, ResourceTexts) {
    TempResourceFile resources;
    resources.AddStringList(500, {"first", "second"});
    resources.AddPascal('STR ', 501, "whole");

    // List items count from 1. An item past the end and a list that doesn't exist both give an
    // empty text.
    EXPECT_EQ(UTF8Of(TCFString(500, 2)), "second");
    EXPECT_TRUE(TCFString(500, 3).IsEmpty());
    EXPECT_TRUE(TCFString(599, 1).IsEmpty());
    // An index of -1 selects a single 'STR ' resource instead of a list item, and in this form a
    // missing resource throws.
    EXPECT_EQ(UTF8Of(TCFString(501, -1)), "whole");
    try {
        TCFString missing(599, -1);
        FAIL() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), SInt32('nilP'));
    }
}

TEST(TCFString, CopiesShareOneRetainedString) {
    TCFString original = S("shared text");
    CFStringRef ref = original.StringRef();
    // The starting count is measured, not assumed to be 1, and later checks are relative to it.
    // copy and assigned then add one each.
    CFIndex base = CFGetRetainCount(ref);
    {
        TCFString copy(original);
        TCFString assigned;
        assigned = original;
        EXPECT_EQ(copy.StringRef(), ref);
        EXPECT_EQ(assigned.StringRef(), ref);
        EXPECT_EQ(CFGetRetainCount(ref), base + 2);
        assigned = assigned; // self-assignment keeps the count
        EXPECT_EQ(CFGetRetainCount(ref), base + 2);
        // The move hands over copy's reference, so the count stays at base + 2 and copy is left
        // empty. At the closing brace assigned and moved release theirs, which brings the count
        // back to base.
        TCFString moved(std::move(copy));
        EXPECT_EQ(CFGetRetainCount(ref), base + 2);
        EXPECT_TRUE(copy.IsEmpty());
    }
    EXPECT_EQ(CFGetRetainCount(ref), base);

    // Retain gives the caller a reference of its own, which the caller must release.
    CFStringRef retained = original.Retain();
    EXPECT_EQ(CFGetRetainCount(ref), base + 1);
    CFRelease(retained);
}

TEST(TCFString, ComparisonAndEditing) {
    EXPECT_EQ(S("abc"), S("abc"));
    EXPECT_NE(S("abc"), S("ABC"));
    EXPECT_EQ(S("abc").CompareTo(S("abd"), 0), -1);
    EXPECT_EQ(S("abc").CompareTo(S("ABC"), kCFCompareCaseInsensitive), 0);
    // The second argument makes case count and the third makes the comparison literal. Without the
    // third, composed e-acute equals e followed by a combining accent.
    EXPECT_TRUE(S("abc").EqualString(S("ABC"), false, true));
    EXPECT_FALSE(S("abc").EqualString(S("ABC"), true, true));
    // Composed and decomposed e-acute.
    EXPECT_TRUE(S("\xC3\xA9").EqualString(S("e\xCC\x81"), true, false));
    EXPECT_FALSE(S("\xC3\xA9").EqualString(S("e\xCC\x81"), true, true));

    CFRange absent = S("abc").Find(S("x"));
    EXPECT_EQ(absent.location, -1);
    EXPECT_EQ(absent.length, 0);
    // The range covers "ab", so the c at index 2 is outside. A failed FindInRange has length -1
    // where a failed Find has 0; the location is -1 for both.
    CFRange absentInRange = S("abcabc").FindInRange(CFRangeMake(0, 2), S("c"));
    EXPECT_EQ(absentInRange.location, -1);
    EXPECT_EQ(absentInRange.length, -1);
    EXPECT_EQ(S("abcabc").Find(S("c"), kCFCompareBackwards).location, 5);
    // The location counts from the start of the text, not of the range: 3, not 0.
    EXPECT_EQ(S("abcabc").FindInRange(CFRangeMake(3, 3), S("a")).location, 3);

    EXPECT_EQ(UTF8Of(S("abcdef").Replace(CFRangeMake(1, 2), S("XY"))), "aXYdef");
    // A negative location or length leaves the text unchanged.
    EXPECT_EQ(UTF8Of(S("abcdef").Replace(CFRangeMake(-1, 2), S("XY"))), "abcdef");
    EXPECT_EQ(UTF8Of(S("abcdef").Replace(CFRangeMake(1, -2), S("XY"))), "abcdef");
    EXPECT_EQ(UTF8Of(S("a-b-c").ReplaceSubstring(S("-"), S("+"))), "a+b-c");
    EXPECT_EQ(UTF8Of(S("abc").ReplaceSubstring(S("x"), S("+"))), "abc");
    EXPECT_EQ(UTF8Of(S("abcdef").Substring(2, 3)), "cde");
    // The literal is split so that the e doesn't become part of the escape \x9F. Upper case turns
    // the one sharp s into two letters, so the result is a character longer than the input.
    EXPECT_EQ(UTF8Of(S("Stra\xC3\x9F"
                       "e")
                         .Capitalize()),
              "STRASSE");
    EXPECT_EQ(UTF8Of(S("MiXeD").Lowercase()), "mixed");

    TCFString joined = S("disc") + S(" ") + S("one");
    EXPECT_EQ(UTF8Of(joined), "disc one");
    joined += S("!");
    EXPECT_EQ(UTF8Of(joined), "disc one!");
    // Joining isn't formatting: both percent signs come through as they are.
    EXPECT_EQ(UTF8Of(S("100%") + S("%d")), "100%%d");
}

} // namespace
