/*
 * Tests names for the Joliet tree, which are stored as big-endian 16-bit units, at most 64 of
 * them. A name is checked with IsJolietName, repaired by FixJolietName, cut by JolietIdentifier
 * and finally numbered where it clashes. MakeJolietIdentifiers does this for a whole directory at
 * once, and several tests pin down which entry keeps its name and which one gets "~1". The last
 * test covers the byte fields that hold such text.
 */
#include "NameTestSupport.h"
#include "src/builders/iso/records/ISOUtils.h"

#include <gtest/gtest.h>

namespace {

// Runs the fix and copies the units back out, so that results compare as plain UTF-16 strings,
// stray surrogates included.
std::u16string FixedName(const std::u16string& name) {
    TCFString fixed = FixJolietName(U16(name));
    std::vector<UniChar> units(fixed.Length());
    fixed.Unicode(long(units.size()), units.data());
    return ToU16(units);
}

} // namespace

TEST(JolietNames, ValidNames) {
    struct Case {
        std::u16string name;
        bool valid;
        unsigned short bad;
    };
    // A name that is only too long reports 0 as the bad character, since no single one is at
    // fault. After a semicolon only digits may follow: "a;x" reports the x, and "a;1;2" the second
    // semicolon.
    const Case cases[] = {
        {u"Report 2024.txt", true, 0},
        {std::u16string(64, u'x'), true, 0},
        {std::u16string(65, u'x'), false, 0},
        {u"a*b", false, '*'},
        {u"a/b", false, '/'},
        {u"a:b", false, ':'},
        {u"a?b", false, '?'},
        {u"a\\b", false, '\\'},
        {u"tab\t", false, '\t'},
        {u"FILE.TXT;1", true, 0},
        {u"a;x", false, 'x'},
        {u"a;1;2", false, ';'},
        {u"\u03A9mega \u65E5", true, 0},
        {u"\u0141x", true, 0},
    };
    for (const Case& c : cases) {
        // Preset to a value that no case expects, so a bad name passes only if the call has
        // written the result.
        unsigned short bad = 0xFFFF;
        EXPECT_EQ(IsJolietName(U16(c.name), &bad), c.valid);
        if (!c.valid) {
            EXPECT_EQ(bad, c.bad);
        }
    }
    unsigned char bad8 = 0;
    EXPECT_TRUE(IsJolietName(PStr("Read Me;2").data(), &bad8));
    EXPECT_FALSE(IsJolietName(PStr("Read*Me").data(), &bad8));
    EXPECT_EQ(bad8, '*');
    EXPECT_FALSE(IsJolietName(PStr(std::string(65, 'y')).data(), &bad8));
    // The casts choose between the 8-bit and the 16-bit overload.
    EXPECT_TRUE(IsJolietChar(static_cast<unsigned char>(' ')));
    EXPECT_FALSE(IsJolietChar(static_cast<unsigned short>(0x1F)));
    EXPECT_TRUE(IsJolietChar(static_cast<unsigned short>(0x4E00)));
}

TEST(JolietNames, FixReplacesWhatJolietCannotHold) {
    struct Case {
        std::u16string name;
        std::u16string fixed;
    };
    // A semicolon stays only where a version follows it. Length is not this function's concern: 70
    // units come back as 70, and the cut is made by JolietIdentifier.
    const Case cases[] = {
        {u"a*b?c", u"a_b_c"},           {u"Cafe\u0301", u"Caf\u00E9"},
        {u"FILE.TXT;1", u"FILE.TXT;1"}, {u"a;b.txt", u"a_b.txt"},
        {u"tab\there", u"tab_here"},    {std::u16string(70, u'n'), std::u16string(70, u'n')},
        // Stray bytes of a name that is not UTF-8, and halves of a pair
        // without their partner, are no characters.
        {u"latin\xDCE9", u"latin\uFFFD"}, {u"a\xD83D.b", u"a\uFFFD.b"},
        {u"\xDE00\xD83D", u"\uFFFD\uFFFD"}, {u"\U0001F600", u"\U0001F600"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedName(c.name), c.fixed);
}

TEST(JolietNames, CompareUnitsAsNumbers) {
    struct Case {
        std::u16string a;
        std::u16string b;
        int result;
    };
    // A differing unit gives just -1 or 1, whatever the distance. When one name begins the other,
    // the difference in length is returned: "abc" against "a" gives 3 - 1 = 2. The last row fails
    // if bytes are compared in little-endian order, as 0x01 is less than 0xFF.
    const Case cases[] = {
        {u"", u"", -1},       {u"", u"a", -1},           {u"a", u"", 1},
        {u"abc", u"abd", -1}, {u"abd", u"abc", 1},       {u"ab", u"abc", -1},
        {u"abc", u"a", 2},    {u"a", u"a", 0},           {u"\u00E9", u"f", 1},
        {u"Z", u"a", -1},     {u"\uFF01", u"\u00FF", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JolietCompare(U16(c.a), U16(c.b)), c.result);
}

TEST(JolietNames, IdentifiersAreCutTo64Units) {
    // 70 units; the cut keeps the first 64, all of them x, so the extension is lost.
    std::u16string seventy = std::u16string(66, u'x') + u".txt";
    bool changed = false;
    std::vector<UniChar> identifier = JolietIdentifier(U16(seventy), &changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(identifier.size(), 64u);
    EXPECT_EQ(ToU16(identifier), seventy.substr(0, 64));
    // One length byte and 64 units of two bytes each.
    unsigned char field[129];
    GetJolietFinalName(identifier, field);
    // The length counts bytes, not units. The high byte of each unit comes first, so the x follows
    // a zero.
    EXPECT_EQ(field[0], 128);
    EXPECT_EQ(field[1], 0);
    EXPECT_EQ(field[2], 'x');

    // 65 units, with the pair at positions 64 and 65. A cut at 64 would leave half of it, so the
    // whole pair goes.
    std::u16string pairAtTheEdge = std::u16string(63, u'p') + u"\U0001F600";
    identifier = JolietIdentifier(U16(pairAtTheEdge), &changed);
    EXPECT_EQ(identifier.size(), 63u) << "a surrogate pair is not split";
    EXPECT_TRUE(changed);
    identifier = JolietIdentifier(U16(u"Plain name.doc"), &changed);
    EXPECT_FALSE(changed);
    identifier = JolietIdentifier(U16(u"Cafe\u0301.doc"), &changed);
    EXPECT_FALSE(changed) << "precomposing shows the same name";
}

TEST(JolietNames, ChangedNamesAreNumberedUntilUnique) {
    std::vector<UniChar> identifier = Units(u"a_b.txt");
    EXPECT_EQ(ToU16(MakeUniqueJolietName(identifier, {Units(u"other")})), u"a_b.txt");
    // Names that differ only in case clash, and the number goes before the extension.
    EXPECT_EQ(ToU16(MakeUniqueJolietName(identifier, {Units(u"A_B.TXT")})), u"a_b~1.txt");
    EXPECT_EQ(ToU16(MakeUniqueJolietName(identifier, {Units(u"a_b.txt"), Units(u"a_b~1.txt")})),
              u"a_b~2.txt");

    // Already 64 units long, so the stem gives up two for "~1": 58 + 2 + 4 = 64.
    std::vector<UniChar> full = Units(std::u16string(60, u'q') + u".txt");
    std::vector<UniChar> unique = MakeUniqueJolietName(full, {full});
    EXPECT_EQ(ToU16(unique), std::u16string(58, u'q') + u"~1.txt");
}

TEST(JolietNames, DirectoryIdentifiersStayUnique) {
    const std::u16string stem(64, u'L');
    std::vector<TCFString> names = {
        U16(stem + u" first.txt"),  // cut to the 64 units of the stem
        U16(stem + u" second.txt"), // the same 64 units
        U16(u"a*b"),                // becomes a_b, which the next entry is
        U16(u"A_B"),
        U16(u"keep me"),
        U16(u"keep me"), // unchanged duplicates are the user's own
    };
    std::vector<bool> changed;
    std::vector<std::vector<UniChar>> ids = MakeJolietIdentifiers(names, &changed);
    ASSERT_EQ(ids.size(), names.size());
    // The flag tells whether the text was altered, not whether it was numbered. Only names altered
    // on the way are numbered, so "a*b" yields to the later "A_B", and both "keep me" entries stay
    // alike.
    EXPECT_EQ(changed, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(ToU16(ids[0]), stem);
    EXPECT_EQ(ToU16(ids[1]), stem.substr(0, 62) + u"~1");
    EXPECT_EQ(ToU16(ids[2]), u"a_b~1");
    EXPECT_EQ(ToU16(ids[3]), u"A_B");
    EXPECT_EQ(ToU16(ids[4]), u"keep me");
    for (const auto& id : ids)
        EXPECT_LE(id.size(), kMaxJolietName);
}

// A folder on Linux may hold both forms of one name: precomposed, the
// decomposed one clashes with the other and is numbered, whichever comes
// first; alone it keeps the precomposed name.
TEST(JolietNames, ComposedAndDecomposedFormsStayApart) {
    const std::u16string composed = u"caf\u00E9.txt", decomposed = u"cafe\u0301.txt";
    for (bool composedFirst : {true, false}) {
        std::vector<TCFString> names = {U16(composedFirst ? composed : decomposed),
                                        U16(composedFirst ? decomposed : composed)};
        std::vector<std::vector<UniChar>> ids = MakeJolietIdentifiers(names);
        // The index follows the precomposed name to wherever it stands in the list.
        EXPECT_EQ(ToU16(ids[composedFirst ? 0 : 1]), composed);
        EXPECT_EQ(ToU16(ids[composedFirst ? 1 : 0]), u"caf\u00E9~1.txt");
    }
    EXPECT_EQ(ToU16(MakeJolietIdentifiers({U16(decomposed)})[0]), composed);

    // Two different stray units both turn into U+FFFD, so the results clash and the second is
    // numbered.
    std::vector<std::vector<UniChar>> stray = MakeJolietIdentifiers({U16(u"x\xDCE9"), U16(u"x\xDCE8")});
    EXPECT_EQ(ToU16(stray[0]), u"x\uFFFD");
    EXPECT_EQ(ToU16(stray[1]), u"x\uFFFD~1");
}

// Numbering goes on where the last clash of the same name stopped, and never
// hands out a name in use, whatever its case.
TEST(JolietNames, ManyClashingNamesAreNumberedInTurn) {
    const std::u16string stem(64, u's'); // what each name below is cut to
    // This name is 1 + 61 + 2 = 64 units and needs no change, so it holds number 3 in capital S
    // form before the numbering starts.
    std::vector<TCFString> names = {U16(u"S" + std::u16string(61, u's') + u"~3")};
    for (int i = 0; i < 300; ++i) {
        std::string number = std::to_string(i);
        names.push_back(U16(stem + u" " + std::u16string(number.begin(), number.end()) + u".txt"));
    }
    std::vector<std::vector<UniChar>> ids = MakeJolietIdentifiers(names);
    EXPECT_EQ(ToU16(ids[0]), u"S" + std::u16string(61, u's') + u"~3");
    EXPECT_EQ(ToU16(ids[1]), stem);
    for (size_t i = 2; i < ids.size(); ++i) {
        // Entry 1 has the bare stem, entries 2 and 3 get 1 and 2. Number 3 is taken, so entry 4
        // gets 4, and from there number and index agree.
        std::string number = std::to_string(i - 1 < 3 ? i - 1 : i);
        // The tilde and the digits replace the end of the stem, which keeps the total at 64: entry
        // 300 has 60 letters and "~300".
        std::u16string expected = stem.substr(0, 63 - number.size()) + u"~";
        expected += std::u16string(number.begin(), number.end());
        EXPECT_EQ(ToU16(ids[i]), expected) << i;
    }
}

TEST(JolietNames, UCS2Fields) {
    unsigned char ucs[255];
    MacToUCS2(PStr("Caf\x8E").data(), ucs);
    // Four characters take eight bytes after the length byte, so the accented letter lies in bytes
    // 7 and 8.
    ASSERT_EQ(ucs[0], 8);
    EXPECT_EQ(ucs[7], 0x00);
    EXPECT_EQ(ucs[8], 0xE9);
    PStr back;
    UCS2ToMac(ucs, back.data());
    EXPECT_EQ(back.str(), "Caf\x8E");
    // 127 characters make 254 bytes, the largest even count that a length byte can hold.
    MacToUCS2(PStr(std::string(200, 'z')).data(), ucs);
    EXPECT_EQ(ucs[0], 254) << "cut to 127 characters";

    char field[10];
    ISOToUCS2Field("ABCDE", field, 10);
    // The explicit length is needed because the expected text contains zero bytes.
    EXPECT_EQ(std::string(field, 10), std::string("\0A\0B\0C\0D\0E", 10));
    char padded[12];
    UCS2SpaceCopy(PStr("Vol").data(), padded, 12);
    EXPECT_EQ(std::string(padded, 12), std::string("\0V\0o\0l\0 \0 \0 ", 12));
    PStr fromField;
    // The padding spaces at the end are dropped again.
    CopyJolietToPString(padded, fromField.data(), 12);
    EXPECT_EQ(fromField.str(), "Vol");
}
