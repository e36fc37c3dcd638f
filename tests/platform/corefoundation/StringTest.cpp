#include "CFTestSupport.h"
#include "base/MacErrors.h"
#include "text/TextEncodings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::u16string Chars(CFStringRef s) {
    std::u16string out(size_t(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, CFStringGetLength(s)), reinterpret_cast<UniChar*>(out.data()));
    return out;
}

}  // namespace

TEST(CFString, CreateFromCStringsInEachEncoding) {
    CFHolder<CFStringRef> ascii(CFStringCreateWithCString(nullptr, "plain", kCFStringEncodingASCII));
    EXPECT_EQ(Chars(ascii), u"plain");
    CFHolder<CFStringRef> roman(CFStringCreateWithCString(nullptr, "caf\x8E \xA5", kCFStringEncodingMacRoman));
    EXPECT_EQ(Chars(roman), u"caf\u00E9 \u2022");
    CFHolder<CFStringRef> latin(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingISOLatin1));
    EXPECT_EQ(Chars(latin), u"caf\u00E9");
    CFHolder<CFStringRef> utf8(CFStringCreateWithCString(nullptr, "caf\xC3\xA9 \xF0\x9F\x8E\xB5", kCFStringEncodingUTF8));
    EXPECT_EQ(Chars(utf8), u"caf\u00E9 \U0001F3B5");
    CFHolder<CFStringRef> windows(CFStringCreateWithCString(nullptr, "\x80\x93", kCFStringEncodingWindowsLatin1));
    EXPECT_EQ(Chars(windows), u"\u20AC\u201C");
}

TEST(CFString, InvalidBytesGiveNull) {
    const char* invalidUTF8[] = {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\xFF",
                                 "\x80"};
    for (const char* bytes : invalidUTF8)
        EXPECT_EQ(CFStringCreateWithCString(nullptr, bytes, kCFStringEncodingUTF8), nullptr) << bytes;
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "caf\xE9", kCFStringEncodingASCII), nullptr);
    const UInt8 odd[] = {0x00, 0x41, 0x00};
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, odd, 3, kCFStringEncodingUTF16BE, false), nullptr);
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "x", 0x7777), nullptr);
}

TEST(CFString, MacRomanRoundTripOfAllBytes) {
    UInt8 bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = UInt8(i);
    CFHolder<CFStringRef> s(CFStringCreateWithBytes(nullptr, bytes, 256, kCFStringEncodingMacRoman, false));
    ASSERT_NE(s.get(), nullptr);
    ASSERT_EQ(CFStringGetLength(s), 256);
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0xDB), 0x20AC);  // euro sign
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 0xF0), 0xF8FF);  // the Apple logo
    UInt8 back[256];
    CFIndex used = 0;
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 256), kCFStringEncodingMacRoman, 0, false, back, 256, &used), 256);
    EXPECT_EQ(used, 256);
    EXPECT_EQ(std::memcmp(bytes, back, 256), 0);
}

TEST(CFString, UTF16InBothByteOrdersAndWithAByteOrderMark) {
    const UInt8 big[] = {0x00, 0x41, 0x20, 0xAC};
    const UInt8 little[] = {0x41, 0x00, 0xAC, 0x20};
    const UInt8 marked[] = {0xFE, 0xFF, 0x00, 0x41, 0x20, 0xAC};
    CFHolder<CFStringRef> a(CFStringCreateWithBytes(nullptr, big, 4, kCFStringEncodingUTF16BE, false));
    CFHolder<CFStringRef> b(CFStringCreateWithBytes(nullptr, little, 4, kCFStringEncodingUTF16LE, false));
    CFHolder<CFStringRef> c(CFStringCreateWithBytes(nullptr, marked, 6, kCFStringEncodingUTF16, true));
    EXPECT_EQ(Chars(a), u"A\u20AC");
    EXPECT_EQ(Chars(b), u"A\u20AC");
    EXPECT_EQ(Chars(c), u"A\u20AC");

    UInt8 out[8];
    CFIndex used = 0;
    CFStringGetBytes(a, CFRangeMake(0, 2), kCFStringEncodingUTF16BE, 0, false, out, sizeof out, &used);
    ASSERT_EQ(used, 4);
    EXPECT_EQ(std::memcmp(out, big, 4), 0);
    CFHolder<CFDataRef> external(CFStringCreateExternalRepresentation(nullptr, a, kCFStringEncodingUTF16, 0));
    ASSERT_EQ(CFDataGetLength(external), 6);
    CFHolder<CFStringRef> again(CFStringCreateFromExternalRepresentation(nullptr, external, kCFStringEncodingUTF16));
    EXPECT_TRUE(CFEqual(again, a));
}

TEST(CFString, PascalStringsBothWays) {
    const unsigned char pascal[] = "\x05Hello";
    CFHolder<CFStringRef> s(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman));
    EXPECT_EQ(Text(s), "Hello");
    Str255 out;
    ASSERT_TRUE(CFStringGetPascalString(s, out, sizeof out, kCFStringEncodingMacRoman));
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(std::memcmp(out + 1, "Hello", 5), 0);
    Str15 small;
    CFHolder<CFStringRef> longer(MakeUTF8("more than fifteen bytes"));
    EXPECT_FALSE(CFStringGetPascalString(longer, small, sizeof small, kCFStringEncodingMacRoman));
}

TEST(CFString, GetCStringFailsWhenItDoesNotFitOrConvert) {
    CFHolder<CFStringRef> s(MakeUTF8("caf\xC3\xA9"));
    char buffer[16];
    EXPECT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "caf\x8E");
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingMacRoman));
    EXPECT_FALSE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingASCII));
    CFHolder<CFStringRef> snowman(MakeUTF8("\xE2\x98\x83"));
    EXPECT_FALSE(CFStringGetCString(snowman, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_TRUE(CFStringGetCString(snowman, buffer, sizeof buffer, kCFStringEncodingUTF8));
}

TEST(CFString, GetBytesConvertsWhatFitsAndUsesTheLossByte) {
    CFHolder<CFStringRef> s(MakeUTF8("a\xE2\x98\x83" "b"));
    UInt8 out[8];
    CFIndex used = 0;
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingMacRoman, 0, false, out, 8, &used), 1);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingMacRoman, '?', false, out, 8, &used), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(used)), "a?b");
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used), 3);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(CFStringGetBytes(s, CFRangeMake(0, 3), kCFStringEncodingUTF8, 0, false, out, 3, &used), 1);
    EXPECT_EQ(used, 1);
}

TEST(CFString, DecomposedTextFitsMacRomanPrecomposed) {
    const UniChar decomposed[] = {'e', 0x0301, 't', 0x00E9};
    CFHolder<CFStringRef> s(CFStringCreateWithCharacters(nullptr, decomposed, 4));
    char buffer[8];
    ASSERT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingMacRoman));
    EXPECT_STREQ(buffer, "\x8Et\x8E");
}

TEST(CFString, SystemEncodingAndSizes) {
    EXPECT_EQ(CFStringGetSystemEncoding(), kCFStringEncodingMacRoman);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingMacRoman), 10);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF16), 20);
    CFHolder<CFStringRef> roman(MakeUTF8("caf\xC3\xA9"));
    EXPECT_EQ(CFStringGetSmallestEncoding(CFSTR("abc")), kCFStringEncodingASCII);
    EXPECT_EQ(CFStringGetSmallestEncoding(roman), kCFStringEncodingMacRoman);
}

TEST(CFString, NonLossyASCIIEscapesAndReadsBack) {
    CFHolder<CFStringRef> s(MakeUTF8("a\\\xC3\xA9"));
    char buffer[32];
    ASSERT_TRUE(CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingNonLossyASCII));
    EXPECT_STREQ(buffer, "a\\\\\\u00e9");
    CFHolder<CFStringRef> back(CFStringCreateWithCString(nullptr, buffer, kCFStringEncodingNonLossyASCII));
    EXPECT_TRUE(CFEqual(back, s));
}

TEST(CFString, CharactersNoCopyAndPointers) {
    UniChar* chars = static_cast<UniChar*>(malloc(3 * sizeof(UniChar)));
    chars[0] = 'x';
    chars[1] = 'y';
    chars[2] = 'z';
    CFHolder<CFStringRef> s(CFStringCreateWithCharactersNoCopy(nullptr, chars, 3, kCFAllocatorMalloc));
    EXPECT_EQ(Chars(s), u"xyz");
    const UniChar* direct = CFStringGetCharactersPtr(s);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct[1], 'y');
    EXPECT_EQ(CFStringGetCharacterAtIndex(s, 2), 'z');
}

TEST(CFString, MutableEditing) {
    CFHolder<CFMutableStringRef> s(CFStringCreateMutable(nullptr, 0));
    CFStringAppend(s, CFSTR("Hello"));
    CFStringAppendCString(s, ", World", kCFStringEncodingASCII);
    const UniChar bang[] = {'!'};
    CFStringAppendCharacters(s, bang, 1);
    EXPECT_EQ(Text(s), "Hello, World!");
    CFStringInsert(s, 0, CFSTR(">> "));
    EXPECT_EQ(Text(s), ">> Hello, World!");
    CFStringDelete(s, CFRangeMake(0, 3));
    CFStringReplace(s, CFRangeMake(7, 5), CFSTR("Kavor"));
    EXPECT_EQ(Text(s), "Hello, Kavor!");
    CFStringAppendFormat(s, nullptr, CFSTR(" %d"), 42);
    EXPECT_EQ(Text(s), "Hello, Kavor! 42");
    EXPECT_EQ(CFStringFindAndReplace(s, CFSTR("l"), CFSTR("L"), CFRangeMake(0, CFStringGetLength(s)), 0), 2);
    EXPECT_EQ(Text(s), "HeLLo, Kavor! 42");
    CFStringReplaceAll(s, CFSTR("new"));
    EXPECT_EQ(Text(s), "new");
    CFStringReplace(s, CFRangeMake(0, 3), s);
    EXPECT_EQ(Text(s), "new");
}

TEST(CFString, CopiesAndSubstrings) {
    CFHolder<CFMutableStringRef> m(CFStringCreateMutableCopy(nullptr, 0, CFSTR("abcdef")));
    CFHolder<CFStringRef> copy(CFStringCreateCopy(nullptr, m));
    CFStringAppend(m, CFSTR("g"));
    EXPECT_EQ(Text(copy), "abcdef");
    CFHolder<CFStringRef> sub(CFStringCreateWithSubstring(nullptr, copy, CFRangeMake(2, 3)));
    EXPECT_EQ(Text(sub), "cde");
    EXPECT_EQ(CFStringCreateWithSubstring(nullptr, copy, CFRangeMake(4, 3)), nullptr);
    // An immutable copy of an immutable string is the string itself.
    CFHolder<CFStringRef> same(CFStringCreateCopy(nullptr, copy));
    EXPECT_EQ(same.get(), copy.get());
}

TEST(CFString, CaseMappingAndNormalization) {
    CFHolder<CFMutableStringRef> s(CFStringCreateMutableCopy(nullptr, 0, CFSTR("hello wORLD")));
    CFStringUppercase(s, nullptr);
    EXPECT_EQ(Text(s), "HELLO WORLD");
    CFStringLowercase(s, nullptr);
    EXPECT_EQ(Text(s), "hello world");
    CFStringCapitalize(s, nullptr);
    EXPECT_EQ(Text(s), "Hello World");
    CFHolder<CFMutableStringRef> sharp(CFStringCreateMutableCopy(nullptr, 0, CFHolder<CFStringRef>(MakeUTF8("stra\xC3\x9F" "e"))));
    CFStringUppercase(sharp, nullptr);
    EXPECT_EQ(Text(sharp), "STRASSE");

    CFHolder<CFMutableStringRef> e(CFStringCreateMutableCopy(nullptr, 0, CFHolder<CFStringRef>(MakeUTF8("\xC3\xA9"))));
    CFStringNormalize(e, kCFStringNormalizationFormD);
    EXPECT_EQ(Chars(e), u"e\u0301");
    CFStringNormalize(e, kCFStringNormalizationFormC);
    EXPECT_EQ(Chars(e), u"\u00E9");
    CFHolder<CFMutableStringRef> fi(CFStringCreateMutableCopy(nullptr, 0, CFHolder<CFStringRef>(MakeUTF8("\xEF\xAC\x81"))));
    CFStringNormalize(fi, kCFStringNormalizationFormKC);
    EXPECT_EQ(Text(fi), "fi");
}

TEST(CFString, FoldAndTrim) {
    CFHolder<CFMutableStringRef> s(CFStringCreateMutableCopy(nullptr, 0, CFHolder<CFStringRef>(MakeUTF8("  R\xC3\xA9sum\xC3\xA9 \n"))));
    CFStringTrimWhitespace(s);
    EXPECT_EQ(Text(s), "R\xC3\xA9sum\xC3\xA9");
    CFStringFold(s, kCFCompareCaseInsensitive | kCFCompareDiacriticInsensitive, nullptr);
    EXPECT_EQ(Text(s), "resume");
    CFHolder<CFMutableStringRef> t(CFStringCreateMutableCopy(nullptr, 0, CFSTR("--a-b--")));
    CFStringTrim(t, CFSTR("-"));
    EXPECT_EQ(Text(t), "a-b");
    CFHolder<CFMutableStringRef> p(CFStringCreateMutableCopy(nullptr, 0, CFSTR("ab")));
    CFStringPad(p, CFSTR("xy"), 5, 1);
    EXPECT_EQ(Text(p), "abyxy");
    CFStringPad(p, nullptr, 1, 0);
    EXPECT_EQ(Text(p), "a");
}

TEST(CFString, SeparateAndCombine) {
    CFHolder<CFArrayRef> parts(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("a, b,, c"), CFSTR(",")));
    ASSERT_EQ(CFArrayGetCount(parts), 4);
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, 1))), " b");
    EXPECT_EQ(Text(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, 2))), "");
    CFHolder<CFStringRef> joined(CFStringCreateByCombiningStrings(nullptr, parts, CFSTR(";")));
    EXPECT_EQ(Text(joined), "a; b;; c");
    CFHolder<CFArrayRef> single(CFStringCreateArrayBySeparatingStrings(nullptr, CFSTR("abc"), CFSTR("/")));
    EXPECT_EQ(CFArrayGetCount(single), 1);
}

TEST(CFString, NumbersFromText) {
    EXPECT_EQ(CFStringGetIntValue(CFSTR("  42abc")), 42);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("-17")), -17);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("x1")), 0);
    EXPECT_EQ(CFStringGetIntValue(CFSTR("99999999999")), 2147483647);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR(" 3.25 ")), 3.25);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR("-1e3")), -1000.0);
    EXPECT_DOUBLE_EQ(CFStringGetDoubleValue(CFSTR("abc")), 0.0);
}

TEST(CFString, FileSystemRepresentationIsUTF8) {
    CFHolder<CFStringRef> s(MakeUTF8("/tmp/B\xC3\xBC" "cher"));
    char buffer[64];
    ASSERT_TRUE(CFStringGetFileSystemRepresentation(s, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/tmp/B\xC3\xBC" "cher");
    CFHolder<CFStringRef> back(CFStringCreateWithFileSystemRepresentation(nullptr, buffer));
    EXPECT_TRUE(CFEqual(back, s));
    EXPECT_GE(CFStringGetMaximumSizeOfFileSystemRepresentation(s), 16);
}

TEST(CFString, TextAndEncodingPicksMacRomanWhenItFits) {
    UInt8 buffer[32];
    ByteCount length = 0;
    TextEncoding encoding = 0xFFFF;
    CFHolder<CFStringRef> roman(MakeUTF8("caf\xC3\xA9"));
    ASSERT_EQ(GetTextAndEncodingFromCFString(roman, buffer, sizeof buffer, &length, &encoding), noErr);
    EXPECT_EQ(encoding, kTextEncodingMacRoman);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(std::memcmp(buffer, "caf\x8E", 4), 0);

    CFHolder<CFStringRef> snowman(MakeUTF8("\xE2\x98\x83!"));
    ASSERT_EQ(GetTextAndEncodingFromCFString(snowman, buffer, sizeof buffer, &length, &encoding), noErr);
    EXPECT_EQ(GetTextEncodingBase(encoding), kTextEncodingUnicodeDefault);
    ASSERT_EQ(length, 4u);
    UniChar first;
    std::memcpy(&first, buffer, 2);
    EXPECT_EQ(first, 0x2603);

    EXPECT_EQ(GetTextAndEncodingFromCFString(roman, buffer, 2, &length, &encoding), kTECOutputBufferFullStatus);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(GetTextAndEncodingFromCFString(nullptr, buffer, 2, &length, &encoding), paramErr);
}
