/*
 * Checks the Unicode character tests used for in-place name fields, first against a table of
 * expected answers and then against the byte versions over ASCII. The last test pins down a
 * character where the two differ.
 */
#include "src/builders/iso/records/ISOUtils.h"
#include "src/hiview/inline/UCNameChars.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterClass, NameCharacters) {
    struct Case {
        UInt32 ch;
        UInt32 dChar;
        bool isD;
        bool isDOS;
    } cases[] = {
        {'A', 'A', true, true},    {'Z', 'Z', true, true},       {'0', '0', true, true},
        {'9', '9', true, true},    {'a', 'A', false, false},     {'z', 'Z', false, false},
        {'_', '_', true, true},    {'.', '_', false, false},     {';', '_', false, false},
        {' ', '_', false, false},  {'$', '_', false, true},      {'~', '_', false, true},
        {'`', '_', false, true},   {'@', '_', false, true},      {'{', '_', false, true},
        {'[', '_', false, false},  {'+', '_', false, false},     {0xE9, '_', false, false},
        {0xAB, '_', false, false}, {0x1F600, '_', false, false},
        {0, '_', false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UCConvertToDChar(c.ch), c.dChar) << std::hex << c.ch;
        EXPECT_EQ(UCIsISODChar(c.ch), c.isD) << std::hex << c.ch;
        EXPECT_EQ(UCIsDOSChar(c.ch), c.isDOS) << std::hex << c.ch;
    }
}

// The in-place fields and the classic dialogs must let the same names
// through.
TEST(CharacterClass, AgreesWithTheByteClassesOverASCII) {
    // Stops below 0x80, where a byte and a code point mean the same character; zero is covered by
    // the table.
    for (UInt32 ch = 1; ch < 0x80; ++ch) {
        // The cast through UInt8 keeps a signed char from being sign-extended.
        EXPECT_EQ(UCConvertToDChar(ch), UInt32(UInt8(ConvertToDChar(char(ch))))) << ch;
        EXPECT_EQ(UCIsISODChar(ch), IsISODChar(char(ch))) << ch;
        EXPECT_EQ(UCIsDOSChar(ch), IsDOSChar(char(ch))) << ch;
    }
}

// Mac Roman's acute accent is a DOS character only as a byte.
TEST(CharacterClass, TheAcuteAccentIsADOSCharacterOnlyAsAByte) {
    EXPECT_TRUE(IsDOSChar(char(0xAB)));
    // As a code point 0xAB is a left guillemet; the acute accent is 0xB4, which is refused too.
    EXPECT_FALSE(UCIsDOSChar(0xAB));
    EXPECT_FALSE(UCIsDOSChar(0xB4));
}

} // namespace
