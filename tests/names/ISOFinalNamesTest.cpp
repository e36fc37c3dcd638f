/*
 * Tests the last step of naming, where a converted name becomes the identifier stored in a
 * directory record. One part covers the ISO form with its dot and version, another the length
 * limit that the flags leave for an identifier. The rest covers Mac names that are cut to that
 * limit and then numbered, so that names changed on the way do not clash with their neighbours.
 */
#include "NameTestSupport.h"
#include "src/builders/iso/records/ISOUtils.h"

#include <gtest/gtest.h>

TEST(ISOFinalNames, ISOFormByKindAndVersions) {
    struct Case {
        std::string base;
        std::string extension;
        bool directory;
        short flags;
        std::string name;
    };
    // With the versions flag a file gets its dot even when the extension is empty, then ";1". A
    // directory gets no version, and a dot only when it has an extension.
    const Case cases[] = {
        {"README", "", false, kISOFlagVersions, "README.;1"},
        {"README", "", false, 0, "README"},
        {"READ", "TXT", false, kISOFlagVersions, "READ.TXT;1"},
        {"READ", "TXT", false, kISOFlagRelaxedNames, "READ.TXT"},
        {"NAME", "", true, kISOFlagVersions, "NAME"},
        {"NAME", "V2", true, kISOFlagVersions | kISOFlagRelaxedNames, "NAME.V2"},
    };
    for (const Case& c : cases) {
        PStr out;
        GetISOFinalName(PStr(c.base).data(), PStr(c.extension).data(), c.directory, c.flags, out.data());
        EXPECT_EQ(out.str(), c.name);
    }
}

TEST(ISOFinalNames, IdentifiersKeepRecordsWithin255Bytes) {
    struct Case {
        short flags;
        bool isFile;
        unsigned long length;
    };
    // With no system use bytes 221 fits, as 33 + 221 = 254, while 222 is even, takes a pad byte
    // and makes 256. Each 14 or 6 bytes of system use lowers the limit by as much: 221 - 14 - 14 -
    // 6 = 187.
    const Case cases[] = {
        {kISOFlagMacNames, true, 221},
        {kISOFlagMacNames | kISOFlagXA, false, 207},
        {kISOFlagMacNames | kISOFlagXA | kISOFlagApple, true, 193},
        {kISOFlagMacNames | kISOFlagXA | kISOFlagApple | kISOFlagUDF, true, 187},
        {kISOFlagMacNames | kISOFlagXA | kISOFlagApple | kISOFlagUDF, false, 207},
        {kISOFlagMacNames | kISOFlagUDF, true, 215},
    };
    for (const Case& c : cases) {
        unsigned long n = MaxIdentifierLength(c.flags, c.isFile);
        EXPECT_EQ(n, c.length);
        // XA data counts for files and directories alike, the Apple and UDF parts for files only,
        // so a directory keeps 207 with all flags set.
        unsigned long systemUse =
            ((c.flags & kISOFlagXA) ? 14 : 0) +
            (c.isFile ? ((c.flags & kISOFlagApple) ? 14 : 0) + ((c.flags & kISOFlagUDF) ? 6 : 0) : 0);
        // A record is 33 fixed bytes, the identifier, a pad byte after an even length, and the
        // system use bytes.
        auto record = [&](unsigned long length) { return 33 + length + (length % 2 == 0) + systemUse; };
        EXPECT_LE(record(n), 255u);
        EXPECT_GT(record(n + 1), 255u);
    }
}

TEST(ISOFinalNames, LongMacNamesAreCappedAndKeepTheirExtension) {
    const short flags = kISOFlagMacNames | kISOFlagXA | kISOFlagApple | kISOFlagUDF;
    const unsigned long cap = MaxIdentifierLength(flags, true);
    // 241 characters, well over the cap of 187.
    std::u16string name = std::u16string(236, u'w') + u".text";
    PStr out;
    unsigned char exact = 1;
    GetMacFinalName(U16(name), cap, out.data(), &exact);
    EXPECT_FALSE(exact);
    EXPECT_EQ(out.str().size(), cap);
    // The tail is the four-byte mark followed by the five bytes of ".text", so the cut falls in
    // the stem.
    EXPECT_EQ(out.str().substr(out.str().size() - 9), ExpectedMark(name) + ".text");

    GetMacFinalName(U16(u"Read Me"), cap, out.data(), &exact);
    EXPECT_TRUE(exact);
    EXPECT_EQ(out.str(), "Read Me");
}

TEST(ISOFinalNames, CappedMacNamesStayUnique) {
    PStr name("a_b.txt");
    // The name is rewritten in place. The temporary PStr lives until the end of the statement, so
    // its pointer stays valid for the call.
    MakeUniqueMacFinalName(name.data(), 187, {PStr("other").data()});
    EXPECT_EQ(name.str(), "a_b.txt");
    // Differs from the name in case alone, which still counts as a clash.
    PStr sibling("A_B.TXT");
    MakeUniqueMacFinalName(name.data(), 187, {sibling.data()});
    EXPECT_EQ(name.str(), "a_b~1.txt");
    // Exactly 187 bytes, so "~1" has to push two characters out of the stem: 181 + 2 + 4 = 187.
    PStr full(std::string(183, 'k') + ".txt");
    PStr same = full;
    MakeUniqueMacFinalName(full.data(), 187, {same.data()});
    EXPECT_EQ(full.str(), std::string(181, 'k') + "~1.txt");

    // The marked form of "a:b" is exactly what the next entry is called.
    const std::string marked = "a_b" + ExpectedMark(u"a:b");
    std::vector<TCFString> names = {U16(u"a:b"), TCFString(PStr(marked).data(), 0),
                                    U16(std::u16string(300, u'v')), U16(std::u16string(300, u'v'))};
    std::vector<bool> changed;
    std::vector<MacFinalName> finals =
        MakeMacFinalNames(names, {true, true, true, true}, kISOFlagMacNames | kISOFlagXA, &changed);
    // The second name is stored as it stands and keeps its identifier, although the first, changed
    // one comes before it and wants the same.
    EXPECT_EQ(changed, (std::vector<bool>{true, false, true, true}));
    auto text = [](const MacFinalName& n) {
        return std::string(reinterpret_cast<const char*>(n.data() + 1), n[0]);
    };
    EXPECT_EQ(text(finals[0]), marked + "~1");
    EXPECT_EQ(text(finals[1]), marked);
    EXPECT_NE(text(finals[2]), text(finals[3]));
    for (const MacFinalName& n : finals)
        EXPECT_LE(n[0], MaxIdentifierLength(kISOFlagMacNames | kISOFlagXA, true));
}
