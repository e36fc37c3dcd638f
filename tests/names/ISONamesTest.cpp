/*
 * Tests how Mac names become ISO 9660 names of eight plus three characters, and the helpers
 * underneath. CreateISOName makes the first attempt and tells whether the name survived;
 * CreateUniqueISOName then steps that result in place, one call after another, to get past
 * clashes. The remaining tests cover the character sets, the check of a finished file name,
 * comparison, and the fixed-width text and number fields. Most names travel as length-prefixed
 * strings in PStr buffers.
 */
#include "NameTestSupport.h"
#include "src/builders/iso/records/ISOUtils.h"

#include <gtest/gtest.h>

namespace {

// What CreateISOName produced, copied out of its buffers so that a case can compare all three
// parts.
struct ISOName {
    std::string base;
    std::string extension;
    bool exact;
};

ISOName Make(const std::u16string& name, bool withExtension, bool dos = false) {
    PStr base;
    PStr extension;
    // A null extension asks for a name without one, as for a folder; the extension returned is
    // then empty.
    bool exact = CreateISOName(U16(name), base.data(), withExtension ? extension.data() : nullptr, dos);
    return {base.str(), extension.str(), exact};
}

} // namespace

TEST(CreateISOName, MakesShortNamesFromMacNames) {
    struct Case {
        std::u16string name;
        bool withExtension;
        bool dos;
        std::string base;
        std::string extension;
        bool exact;
    };
    // Change of case alone leaves a name exact, and so does dropping a version as in "abc;12".
    // Earlier dots go: "archive.tar" becomes ARCHIVETAR and is cut to ARCHIVET. Underscores give
    // way before letters: "my__long__name" shrinks to MYLONGNAME, then MYLONGNA. Without a dot,
    // characters 9 to 11 become the extension. The tilde survives only when dos is set.
    const Case cases[] = {
        {u"read me.txt", true, false, "READ_ME", "TXT", false},
        {u"README.TXT", true, false, "README", "TXT", true},
        {u"readme.txt", true, false, "README", "TXT", true},
        {u"archive.tar.gz", true, false, "ARCHIVET", "GZ", false},
        {u"ABCDEFGHIJKLM", true, false, "ABCDEFGH", "IJK", false},
        {u"a;1", true, false, "A_1", "", false},
        {u"abc;12", true, false, "ABC", "", true},
        {u"my__long__name.c", true, false, "MYLONGNA", "C", false},
        {u"Data~1.txt", true, true, "DATA~1", "TXT", true},
        {u"Data~1.txt", true, false, "DATA_1", "TXT", false},
        {u"caf\u00E9.txt", true, false, "CAF_", "TXT", false},
        {u"\u65E5\u672C.txt", true, false, "__", "TXT", false},
        {u"page.html", true, false, "PAGE", "HTM", false},
        {u"Notes", true, false, "NOTES", "", true},
        {u"name.", true, false, "NAME", "", true},
        {u".", true, false, "_", "", false},
        {u"My Folder.v2", false, false, "MYFOLDER", "", false},
        {u"Folder", false, false, "FOLDER", "", true},
    };
    for (const Case& c : cases) {
        ISOName made = Make(c.name, c.withExtension, c.dos);
        EXPECT_EQ(made.base, c.base);
        EXPECT_EQ(made.extension, c.extension);
        EXPECT_EQ(made.exact, c.exact) << made.base << "." << made.extension;
    }
}

TEST(CreateUniqueISOName, NumbersTheBaseWhenTheExtensionIsNotANumber) {
    PStr base("DATA");
    PStr extension("TXT");
    // Each call starts from the name the last one left, so DATA9 must step to DATA10 and not to
    // DATA91.
    const char* expected[] = {"DATA1", "DATA2", "DATA3", "DATA4", "DATA5",
                              "DATA6", "DATA7", "DATA8", "DATA9", "DATA10"};
    for (const char* next : expected) {
        CreateUniqueISOName(base.data(), extension.data());
        EXPECT_EQ(base.str(), next);
        EXPECT_EQ(extension.str(), "TXT");
    }
    // A base of eight characters has no room, so the digit replaces the last letter.
    PStr full("ABCDEFGH");
    CreateUniqueISOName(full.data(), extension.data());
    EXPECT_EQ(full.str(), "ABCDEFG1");
    PStr directory("DATA");
    CreateUniqueISOName(directory.data(), nullptr);
    EXPECT_EQ(directory.str(), "DATA1");
    // Only the length is checked here: a base made up of digits must not grow to nine characters
    // when it is counted up.
    PStr nines("99999999");
    CreateUniqueISOName(nines.data(), nullptr);
    EXPECT_LE(nines.str().size(), 8u);
}

TEST(CreateUniqueISOName, CountsTheExtensionFrom1To998First) {
    PStr base("NAME");
    // An empty extension is free to hold the number, so the base stays untouched until 998 is
    // reached.
    PStr extension("");
    for (int expected = 1; expected <= 998; ++expected) {
        CreateUniqueISOName(base.data(), extension.data());
        ASSERT_EQ(extension.str(), std::to_string(expected));
        ASSERT_EQ(base.str(), "NAME");
    }
    // Past 998 counting moves to the base, and the extension stays as it is.
    CreateUniqueISOName(base.data(), extension.data());
    EXPECT_EQ(base.str(), "NAME1");
    EXPECT_EQ(extension.str(), "998");
}

TEST(RemoveOneChar, PrefersUnderscores) {
    struct Case {
        std::string before;
        std::string after;
    };
    // The last underscore goes first, so "A_B_C" gives "A_BC"; without one the last character
    // goes. An empty name stays empty.
    const Case cases[] = {
        {"A__B__C", "A__B_C"}, {"A_B_C", "A_BC"}, {"ABC", "AB"}, {"A_", "A"}, {"_", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        PStr name(c.before);
        RemoveOneChar(name.data());
        EXPECT_EQ(name.str(), c.after);
    }
    PStr name("ABCD");
    // Positions count from 1, the length byte being index 0, so 2 removes the B. A position past
    // the end changes nothing.
    KillChar(name.data(), 2);
    EXPECT_EQ(name.str(), "ACD");
    KillChar(name.data(), 9);
    EXPECT_EQ(name.str(), "ACD");
}

TEST(ISOCharacters, ConvertToTheirSets) {
    // One character with its d-character form, its a-character form, and whether a DOS name may
    // hold it.
    struct Case {
        char c;
        char d;
        char a;
        bool dos;
    };
    // Lower case is raised in both sets. A space, a dot and a question mark are a-characters but
    // not d-characters, while "~", "#" and the backquote pass only as DOS characters.
    const Case cases[] = {
        {'A', 'A', 'A', true},  {'z', 'Z', 'Z', false}, {'5', '5', '5', true},    {'_', '_', '_', true},
        {' ', '_', ' ', false}, {'.', '_', '.', false}, {'~', '_', '_', true},    {'?', '_', '?', false},
        {'#', '_', '_', true},  {'`', '_', '_', true},  {'\xAB', '_', '_', true}, {'\xE9', '_', '_', false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertToDChar(c.c), c.d) << c.c;
        EXPECT_EQ(ConvertToAChar(c.c), c.a) << c.c;
        EXPECT_EQ(IsDOSChar(c.c), c.dos) << c.c;
        // A character belongs to a set exactly when conversion to that set leaves it alone.
        EXPECT_EQ(IsISODChar(c.c), c.c == c.d);
        EXPECT_EQ(IsISOAChar(c.c), c.c == c.a);
    }
    PStr name("Hello World.1");
    ConvertToDString(name.data());
    EXPECT_EQ(name.str(), "HELLO_WORLD_1");
}

TEST(ISOCharacters, ValidFileNames) {
    struct Case {
        std::string name;
        bool dos;
        bool valid;
    };
    // A version needs the dot before it, so "A.;1" passes and "README;1" does not. It may be empty
    // but has one digit at most. The base is limited to eight characters and the extension to
    // three.
    const Case cases[] = {
        {"README.TXT;1", false, true}, {"README", false, true},
        {"README.TXT", false, true},   {"A.;1", false, true},
        {"A.B;", false, true},         {"README;1", false, false},
        {"readme.txt", false, false},  {"TOOLONGNA.TXT", false, false},
        {"A.ABCD", false, false},      {"A.B;12", false, false},
        {"A.B.C", false, false},       {"DATA~1.TXT", false, false},
        {"DATA~1.TXT", true, true},    {"", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsISODFileName(PStr(c.name).data(), c.dos), c.valid) << c.name;
}

TEST(ISOStrings, CompareByteByByte) {
    // The result is the difference of the first bytes that differ, here -1.
    EXPECT_EQ(ISOCompare(PStr("ABC").data(), PStr("ABD").data()), 'C' - 'D');
    EXPECT_LT(ISOCompare(PStr("AB").data(), PStr("ABC").data()), 0);
    // Bytes compare as unsigned; as signed chars 0xE9 would be negative and sort before Z.
    EXPECT_GT(ISOCompare(PStr("\xE9").data(), PStr("Z").data()), 0);
    PStr same("X");
    EXPECT_EQ(ISOCompare(same.data(), same.data()), 0);
    // A null name sorts before a real one.
    EXPECT_EQ(ISOCompare(nullptr, same.data()), -1);
    EXPECT_EQ(ISOCompare(same.data(), nullptr), 1);
}

TEST(ISOStrings, EqualNamesIgnoreCaseAndTheVersion) {
    struct Case {
        std::string a;
        std::string b;
        bool equal;
    };
    // Case is folded for accented Mac Roman letters too, but an accent is never dropped: CAFE and
    // CAF\x8E differ.
    const Case cases[] = {
        {"README.TXT;1", "readme.txt", true}, {"AB;1", "ab", true}, {";1", "", false},
        {"CAF\x8E", "caf\x83", true}, // e-acute against E-acute
        {"CAFE", "CAF\x8E", false},           {"A", "AB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EqualISOName(PStr(c.a).data(), PStr(c.b).data()), c.equal) << c.a << " / " << c.b;
    EXPECT_TRUE(EqualISOName(U16(u"Read Me.txt"), U16(u"READ ME.TXT;1")));
    // The first name spells its capital with a combining accent, the second uses the precomposed
    // letter; both forms must match.
    EXPECT_TRUE(EqualISOName(U16(u"E\u0301t\u00E9"), U16(u"\u00C9T\u00C9")));
    EXPECT_FALSE(EqualISOName(U16(u"Ete"), U16(u"\u00C9t\u00E9")));
}

TEST(ISOStrings, FixedFields) {
    // The field has no terminator, so each check passes the length of 8.
    char field[8];
    SpaceCopy(PStr("DISC").data(), field, 8);
    EXPECT_EQ(std::string(field, 8), "DISC    ");
    SpaceCopy(PStr("TOOLONGNAME").data(), field, 8);
    EXPECT_EQ(std::string(field, 8), "TOOLONGN");
    // Spaces and zero bytes are mixed in the padding, and both must be stripped.
    const char padded[8] = {'V', 'O', 'L', ' ', ' ', 0, ' ', 0};
    PStr out;
    CopyISOToPString(padded, out.data(), 8);
    EXPECT_EQ(out.str(), "VOL");
    char digits[4];
    NumToFilledString(7, digits, 4);
    EXPECT_EQ(std::string(digits, 4), "0007");
    // A number too wide for the field keeps its low digits.
    NumToFilledString(123456, digits, 4);
    EXPECT_EQ(std::string(digits, 4), "3456");
    EXPECT_EQ(CharsToNum("0042", 4), 42);
    // Reading stops at the first character that is not a digit, so the 4 after the space is not
    // used.
    EXPECT_EQ(CharsToNum("12 4", 4), 12);
}
