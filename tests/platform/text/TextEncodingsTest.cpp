#include "text/TextEncodings.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <string>

TEST(TextEncodings, EncodingNumbers) {
    EXPECT_EQ(CreateTextEncoding(kTextEncodingUnicodeDefault, kTextEncodingDefaultVariant, kUnicodeUTF8Format),
              0x08000100u);
    EXPECT_EQ(GetTextEncodingBase(0x08000100), kTextEncodingUnicodeDefault);
    EXPECT_EQ(GetTextEncodingFormat(0x08000100), kUnicodeUTF8Format);
    EXPECT_EQ(GetTextEncodingVariant(CreateTextEncoding(0, 3, 0)), 3u);
    EXPECT_EQ(GetApplicationTextEncoding(), kTextEncodingMacRoman);
}

TEST(TextEncodings, MacRomanTableAgreesWithICU) {
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("macintosh", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int byte = 0; byte < 256; ++byte) {
        char in = char(byte);
        UChar out[4];
        status = U_ZERO_ERROR;
        int32_t n = ucnv_toUChars(converter, out, 4, &in, 1, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        ASSERT_EQ(n, 1);
        // ICU's table predates the euro sign at 0xDB (it has the currency sign there).
        UniChar expected = byte == 0xDB ? 0x20AC : out[0];
        EXPECT_EQ(MacRomanToUnicode(UInt8(byte)), expected) << "byte " << byte;
    }
    ucnv_close(converter);
}

TEST(TextEncodings, AllBytesRoundTrip) {
    UInt8 bytes[256];
    for (int i = 0; i < 256; ++i)
        bytes[i] = UInt8(i);
    std::u16string unicode;
    ASSERT_TRUE(MacRomanToUTF16(bytes, 256, unicode));
    ASSERT_EQ(unicode.size(), 256u);
    std::string back;
    ASSERT_TRUE(UTF16ToMacRoman(reinterpret_cast<const UniChar*>(unicode.data()), unicode.size(), back));
    ASSERT_EQ(back.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(UInt8(back[size_t(i)]), i);
}

TEST(TextEncodings, PrecomposesAndReportsUnmappable) {
    const UniChar decomposed[] = {'A', 0x030A, 'n', 0x0303, 'o'};  // Å ñ o
    std::string out;
    ASSERT_TRUE(UTF16ToMacRoman(decomposed, 5, out));
    EXPECT_EQ(out, "\x81\x96o");
    EXPECT_TRUE(FitsMacRoman(decomposed, 5));

    const UniChar snowman[] = {'a', 0x2603, 'b', 0xD83C, 0xDFB5, 'c'};
    EXPECT_FALSE(UTF16ToMacRoman(snowman, 6, out));
    EXPECT_EQ(out, "a");
    ASSERT_TRUE(UTF16ToMacRoman(snowman, 6, out, '?'));
    EXPECT_EQ(out, "a?b?c");
    EXPECT_FALSE(FitsMacRoman(snowman, 6));

    // A mark with no precomposed Mac Roman form stays unmappable.
    const UniChar dotBelow[] = {'a', 0x0323};
    EXPECT_FALSE(UTF16ToMacRoman(dotBelow, 2, out));
    UInt8 byte = 0;
    EXPECT_EQ(UnicodeToMacRomanPrefix(dotBelow, 2, byte), 1u);
    EXPECT_EQ(byte, 'a');
    EXPECT_TRUE(UnicodeToMacRoman(0x2122, byte));
    EXPECT_EQ(byte, 0xAA);
    EXPECT_FALSE(UnicodeToMacRoman(0x00A4, byte));
}
