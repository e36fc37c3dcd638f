#include "base/MacErrors.h"
#include "text/UnicodeUtilities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr UCCollateOptions kFinderOrder = 0x38006;
constexpr UCCollateOptions kFinderOrderNoCase = kFinderOrder | kUCCollateCaseInsensitiveMask;

struct Outcome {
    OSStatus status;
    bool equivalent;
    SInt32 order;
};

Outcome CompareTexts(UCCollateOptions options, const std::u16string& a, const std::u16string& b) {
    std::vector<UniChar> ua(a.begin(), a.end()), ub(b.begin(), b.end());
    Boolean equivalent = 2;
    SInt32 order = 99;
    OSStatus status =
        UCCompareTextDefault(options, ua.data(), ua.size(), ub.data(), ub.size(), &equivalent, &order);
    return {status, equivalent != 0, order};
}

struct Case {
    const char* what;
    UCCollateOptions options;
    std::u16string a;
    std::u16string b;
    SInt32 order; // expected order value
};

class CollationTable : public testing::TestWithParam<Case> {};

TEST_P(CollationTable, OrderAndEquivalence) {
    const Case& c = GetParam();
    Outcome forward = CompareTexts(c.options, c.a, c.b);
    ASSERT_EQ(forward.status, noErr);
    EXPECT_EQ(forward.order, c.order);
    EXPECT_EQ(forward.equivalent, c.order == 0);
    // The comparison is antisymmetric.
    Outcome backward = CompareTexts(c.options, c.b, c.a);
    EXPECT_EQ(backward.order, -c.order);
}

INSTANTIATE_TEST_SUITE_P(
    Collation, CollationTable,
    testing::Values(
        Case{"digits as numbers", kFinderOrderNoCase, u"Track 2", u"Track 10", -2},
        Case{"digits as numbers, case-sensitive", kFinderOrder, u"Track 9", u"Track 10", -2},
        Case{"digits as text without the number options", kUCCollateStandardOptions, u"Track 2", u"Track 10",
             2},
        Case{"digits override alone keeps text order",
             kUCCollateStandardOptions | kUCCollateDigitsOverrideMask, u"Track 2", u"Track 10", 2},
        Case{"leading zeros and numbers", kFinderOrderNoCase, u"file007", u"file8", -2},
        Case{"case ignored", kFinderOrderNoCase, u"abc", u"ABC", 0},
        Case{"case minor when significant", kFinderOrder, u"abc", u"ABC", -1},
        Case{"letters beat case", kFinderOrder, u"abc", u"ABD", -2},
        Case{"letters in alphabet order", kFinderOrderNoCase, u"apple", u"Banana", -2},
        Case{"accents count", kFinderOrderNoCase, u"resume", u"r\u00e9sum\u00e9", -2},
        Case{"accents ignored when asked", kFinderOrderNoCase | kUCCollateDiacritInsensitiveMask, u"resume",
             u"r\u00e9sum\u00e9", 0},
        Case{"diacritic-insensitive keeps case minor", kFinderOrder | kUCCollateDiacritInsensitiveMask,
             u"Resume", u"r\u00e9sum\u00e9", 1},
        Case{"composed equals decomposed", kFinderOrderNoCase, u"caf\u00e9", u"cafe\u0301", 0},
        Case{"composition minor when significant", kUCCollatePunctuationSignificantMask, u"caf\u00e9",
             u"cafe\u0301", 1},
        Case{"full width equals ASCII", kFinderOrder, u"\uff21\uff22\uff23 1", u"ABC 1", 0},
        Case{"half-width katakana equals full-width", kFinderOrder, u"\uff76", u"\u30ab", 0},
        Case{"width minor when significant", kUCCollateComposeInsensitiveMask, u"\uff21", u"A", 1},
        Case{"punctuation significant", kFinderOrderNoCase, u"a-b", u"ab", -2},
        Case{"punctuation ignored by default", kUCCollateStandardOptions, u"a-b", u"ab", 0},
        Case{"space significant in Finder order", kFinderOrderNoCase, u"Track2", u"Track 2", 2},
        Case{"prefix first", kFinderOrderNoCase, u"Disc", u"Disc 1", -2},
        Case{"empty first", kFinderOrderNoCase, u"", u"a", -2},
        Case{"both empty", kFinderOrderNoCase, u"", u"", 0}),
    [](const testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(Collation, NullOutputsAndBadArguments) {
    const UniChar a[] = {'a'};
    EXPECT_EQ(UCCompareTextDefault(kFinderOrder, a, 1, a, 1, nullptr, nullptr), noErr);
    EXPECT_EQ(UCCompareTextDefault(kFinderOrder, nullptr, 0, nullptr, 0, nullptr, nullptr), noErr);
    SInt32 order = 7;
    EXPECT_EQ(UCCompareTextDefault(kFinderOrder, nullptr, 1, a, 1, nullptr, &order), paramErr);
    EXPECT_EQ(order, 7);
}

TEST(Collation, UnpairedSurrogatesDoNotFail) {
    const UniChar lone[] = {0xD800, 'a'};
    const UniChar plain[] = {'a'};
    SInt32 order = 0;
    EXPECT_EQ(UCCompareTextDefault(kFinderOrder, lone, 2, plain, 1, nullptr, &order), noErr);
    EXPECT_NE(order, 0);
}

TEST(Collation, ConcurrentCallersAgree) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&wrong, t] {
            UCCollateOptions options = (t % 2) ? kFinderOrder : kFinderOrderNoCase;
            for (int i = 0; i < 200; ++i) {
                if (CompareTexts(options, u"Track 2", u"Track 10").order >= 0)
                    ++wrong;
                if (CompareTexts(options, u"abc", u"ABC").equivalent != ((t % 2) == 0))
                    ++wrong;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
