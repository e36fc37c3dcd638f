#include "CFTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct CompareCase {
    const char* a;
    const char* b;
    CFStringCompareFlags flags;
    CFComparisonResult expected;
};

}  // namespace

TEST(CFStringCompare, OptionsTable) {
    const CompareCase cases[] = {
        {"abc", "abc", 0, kCFCompareEqualTo},
        {"abc", "abd", 0, kCFCompareLessThan},
        {"b", "a", 0, kCFCompareGreaterThan},
        {"ab", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"Stra\xC3\x9F" "e", "STRASSE", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"Track 2", "Track 10", 0, kCFCompareGreaterThan},
        {"Track 2", "Track 10", kCFCompareNumerically, kCFCompareLessThan},
        {"Track 010", "Track 10", kCFCompareNumerically, kCFCompareEqualTo},
        {"a9b", "a10a", kCFCompareNumerically, kCFCompareLessThan},
        {"track 2", "Track 10", kCFCompareNumerically | kCFCompareCaseInsensitive, kCFCompareLessThan},
        {"\xC3\xA9", "e\xCC\x81", 0, kCFCompareGreaterThan},
        {"\xC3\xA9", "e\xCC\x81", kCFCompareNonliteral, kCFCompareEqualTo},
        {"caf\xC3\xA9", "cafe", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        {"CAF\xC3\x89", "cafe", kCFCompareDiacriticInsensitive | kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xEF\xBC\xA1\xEF\xBC\xA2", "AB", kCFCompareWidthInsensitive, kCFCompareEqualTo},
        {"apple", "Banana", kCFCompareLocalized, kCFCompareLessThan},
        {"apple", "Banana", 0, kCFCompareGreaterThan},
        {"Item 9", "item 10", kCFCompareLocalized | kCFCompareNumerically | kCFCompareCaseInsensitive,
         kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive | kCFCompareForcedOrdering, kCFCompareLessThan},
        // Ignoring case lowers capitals: "[" (between the cases) sorts before "a".
        {"[", "A", kCFCompareCaseInsensitive, kCFCompareLessThan},
        {"_b", "_B", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"Abc", "abcd", kCFCompareCaseInsensitive | kCFCompareNonliteral, kCFCompareLessThan},
        {"âª", "K", 0, kCFCompareGreaterThan},
        // An ASCII difference before any other character decides; a tail that
        // transforms to nothing, or a mark on the differing letter, does not.
        {"Abd\xC3\xA9", "abc\xC3\xA9", kCFCompareCaseInsensitive | kCFCompareNonliteral, kCFCompareGreaterThan},
        {"cafe\xCC\x81", "cafe", kCFCompareDiacriticInsensitive, kCFCompareEqualTo},
        {"cafe\xCC\x81", "cafe", kCFCompareNonliteral, kCFCompareGreaterThan},
        {"cafe", "caf\xC3\xA9", kCFCompareNonliteral, kCFCompareLessThan},
        {"e\xCC\x81z", "f", kCFCompareNonliteral | kCFCompareDiacriticInsensitive, kCFCompareLessThan},
        {"x\xE2\x84\xAA", "xk", kCFCompareCaseInsensitive, kCFCompareEqualTo},
    };
    for (const CompareCase& c : cases) {
        CFHolder<CFStringRef> a(MakeUTF8(c.a));
        CFHolder<CFStringRef> b(MakeUTF8(c.b));
        EXPECT_EQ(CFStringCompare(a, b, c.flags), c.expected) << c.a << " vs " << c.b << " flags " << c.flags;
    }
}

TEST(CFStringCompare, RangeOfTheFirstString) {
    EXPECT_EQ(CFStringCompareWithOptions(CFSTR("xxabcxx"), CFSTR("abc"), CFRangeMake(2, 3), 0), kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompareWithOptions(CFSTR("xxABCxx"), CFSTR("abc"), CFRangeMake(2, 3), kCFCompareCaseInsensitive),
              kCFCompareEqualTo);
}

TEST(CFStringFind, ForwardBackwardAnchored) {
    CFStringRef hay = CFSTR("one two one two");
    CFRange r = CFStringFind(hay, CFSTR("two"), 0);
    EXPECT_EQ(r.location, 4);
    EXPECT_EQ(r.length, 3);
    r = CFStringFind(hay, CFSTR("two"), kCFCompareBackwards);
    EXPECT_EQ(r.location, 12);
    r = CFStringFind(hay, CFSTR("one"), kCFCompareAnchored);
    EXPECT_EQ(r.location, 0);
    r = CFStringFind(hay, CFSTR("two"), kCFCompareAnchored);
    EXPECT_EQ(r.location, kCFNotFound);
    EXPECT_EQ(r.length, 0);
    r = CFStringFind(hay, CFSTR("two"), kCFCompareAnchored | kCFCompareBackwards);
    EXPECT_EQ(r.location, 12);
    r = CFStringFind(hay, CFSTR("one"), kCFCompareAnchored | kCFCompareBackwards);
    EXPECT_EQ(r.location, kCFNotFound);
    r = CFStringFind(hay, CFSTR("TWO"), kCFCompareCaseInsensitive | kCFCompareBackwards);
    EXPECT_EQ(r.location, 12);
    EXPECT_EQ(CFStringFind(hay, CFSTR(""), 0).location, kCFNotFound);
    EXPECT_EQ(CFStringFind(hay, CFSTR("three"), 0).location, kCFNotFound);
}

TEST(CFStringFind, WithinARange) {
    CFRange result;
    CFStringRef hay = CFSTR("abcabcabc");
    ASSERT_TRUE(CFStringFindWithOptions(hay, CFSTR("abc"), CFRangeMake(1, 8), 0, &result));
    EXPECT_EQ(result.location, 3);
    ASSERT_TRUE(CFStringFindWithOptions(hay, CFSTR("abc"), CFRangeMake(0, 8), kCFCompareBackwards, &result));
    EXPECT_EQ(result.location, 3);
    EXPECT_FALSE(CFStringFindWithOptions(hay, CFSTR("abc"), CFRangeMake(1, 4), 0, &result));
    ASSERT_TRUE(CFStringFindWithOptions(hay, CFSTR("bc"), CFRangeMake(4, 5), kCFCompareAnchored, &result));
    EXPECT_EQ(result.location, 4);
}

TEST(CFStringFind, EquivalentTextMapsToTheOriginalRange) {
    CFHolder<CFStringRef> hay(MakeUTF8("Le Caf\xC3\xA9 e\xCC\x81t\xC3\xA9"));  // "Le Café été", the first é decomposed
    CFRange r;
    CFHolder<CFStringRef> ete(MakeUTF8("\xC3\xA9t\xC3\xA9"));
    ASSERT_TRUE(CFStringFindWithOptions(hay, ete, CFRangeMake(0, CFStringGetLength(hay)), kCFCompareNonliteral, &r));
    EXPECT_EQ(r.location, 8);
    EXPECT_EQ(r.length, 4);
    ASSERT_TRUE(CFStringFindWithOptions(hay, CFSTR("CAFE"), CFRangeMake(0, CFStringGetLength(hay)),
                                        kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive, &r));
    EXPECT_EQ(r.location, 3);
    EXPECT_EQ(r.length, 4);
    // A match may not split a character from its accent.
    EXPECT_FALSE(CFStringFindWithOptions(hay, CFSTR("e"), CFRangeMake(8, 2), kCFCompareNonliteral, &r));
    CFHolder<CFStringRef> sharp(MakeUTF8("gro\xC3\x9F"));
    ASSERT_TRUE(CFStringFindWithOptions(sharp, CFSTR("SS"), CFRangeMake(0, 4), kCFCompareCaseInsensitive, &r));
    EXPECT_EQ(r.location, 3);
    EXPECT_EQ(r.length, 1);
}

TEST(CFStringFind, PrefixSuffixAndAllResults) {
    EXPECT_TRUE(CFStringHasPrefix(CFSTR("Kavor.app"), CFSTR("Kavor")));
    EXPECT_FALSE(CFStringHasPrefix(CFSTR("Kavor.app"), CFSTR("app")));
    EXPECT_TRUE(CFStringHasSuffix(CFSTR("Kavor.app"), CFSTR(".app")));
    EXPECT_FALSE(CFStringHasSuffix(CFSTR("Kavor.app"), CFSTR("Kavor")));
    EXPECT_FALSE(CFStringHasPrefix(CFSTR("Kavor"), CFSTR("")));

    CFHolder<CFArrayRef> found(
        CFStringCreateArrayWithFindResults(nullptr, CFSTR("a-b-c"), CFSTR("-"), CFRangeMake(0, 5), 0));
    ASSERT_EQ(CFArrayGetCount(found), 2);
    EXPECT_EQ(static_cast<const CFRange*>(CFArrayGetValueAtIndex(found, 1))->location, 3);
    CFRange whole = CFStringGetRangeOfComposedCharactersAtIndex(CFHolder<CFStringRef>(MakeUTF8("xe\xCC\x81y")), 2);
    EXPECT_EQ(whole.location, 1);
    EXPECT_EQ(whole.length, 2);
}
