// The names a catalog stores items under: one folder's Mac names in, the
// stored names out, for HFS Plus and HFS.
#include "FakeDir.h"

#include "src/builders/hfs/CCatalogFileHFSExt.h"
#include "src/builders/hfs/CCatalogFileHFSStd.h"
#include "src/builders/hfs/CCatalogFileNames.h"
#include "src/builders/hfs/CLeafNodeListHFSExt.h"
#include "src/builders/hfs/CLeafNodeListHFSStd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks which names a leaf node list stores for items whose given names clash, run too long or
// hold characters the format can't take. The two helpers put the names into one FakeDir, number
// the items upward from this ID, add the records to a fresh list, then ask for each name by the
// same ID. The table tests compare whole result lists, and the last test builds its own tree
// because it needs several folders.
constexpr UInt32 kFirstID = 16;

// Copies only the counted units, so whatever lies past the length in an uninitialised buffer never
// reaches a comparison.
std::u16string Units(const HFSUniStr255& name) {
    return std::u16string(name.unicode, name.unicode + name.length);
}

// The stored names of the root's items, in the order they were added.
std::vector<std::u16string> HFSPlusNames(const std::vector<std::u16string>& names) {
    FakeDir root(u"Disc", 2, 1);
    for (size_t i = 0; i < names.size(); ++i)
        root.AddFile(names[i], kFirstID + UInt32(i));
    // The list is given the catalog's address, so the catalog is declared first and destroyed
    // last.
    CCatalogFileHFSExt catalog;
    CLeafNodeListHFSExt list(&catalog);
    // Every item goes in before a name is read, because a later item can change an earlier one's
    // number: "A.txt" becomes "A 3.txt" when "a 2.txt" follows it.
    root.AddRecords(list);
    std::vector<std::u16string> out;
    for (size_t i = 0; i < names.size(); ++i) {
        HFSUniStr255 name;
        list.StoredNames().GetHFSPlusName(kFirstID + UInt32(i), name);
        out.push_back(Units(name));
    }
    return out;
}

std::vector<std::string> HFSNames(const std::vector<std::u16string>& names) {
    FakeDir root(u"Disc", 2, 1);
    for (size_t i = 0; i < names.size(); ++i)
        root.AddFile(names[i], kFirstID + UInt32(i));
    CCatalogFileHFSStd catalog;
    CLeafNodeListHFSStd list(&catalog);
    root.AddRecords(list);
    std::vector<std::string> out;
    for (size_t i = 0; i < names.size(); ++i) {
        Str31 name;
        list.StoredNames().GetHFSName(kFirstID + UInt32(i), name);
        // A Str31 keeps its length in byte 0 and its text from byte 1, so the count is passed
        // instead of relying on a terminator.
        out.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    return out;
}

// U+01D5 decomposed.
const std::u16string kU = u"U\u0308\u0304";

std::u16string Repeat(const std::u16string& text, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// Both lists run in parallel: out[i] is the stored name of in[i], so they need equal lengths.
struct PlusCase {
    const char* what;
    std::vector<std::u16string> in, out;
};

TEST(CatalogFileNames, HFSPlusNames) {
    // One character but two UTF-16 units. After 84 * 3 + 2 = 254 units only one is free, so the
    // pair is dropped whole and the name ends at 254.
    const std::u16string emoji = u"\U0001F600";
    // Each row gets its own folder and list, so names in different rows can't clash. In the cut
    // twins the differing digit lies past unit 255; the second name keeps 253 units to make room
    // for " 2".
    const PlusCase cases[] = {
        {"case twins", {u"Read Me.txt", u"READ ME.TXT", u"read me.txt"},
         {u"Read Me.txt", u"READ ME 2.TXT", u"read me 3.txt"}},
        {"a number already taken is skipped", {u"a.txt", u"A.txt", u"a 2.txt"}, {u"a.txt", u"A 3.txt", u"a 2.txt"}},
        {"composed and decomposed", {u"caf\u00E9", u"cafe\u0301"}, {u"cafe\u0301", u"cafe\u0301 2"}},
        {"':' and lone surrogates", {u"a:b", u"x\xDCE9y", u"\xD83D"}, {u"a/b", u"x\uFFFDy", u"\uFFFD"}},
        {"joiners are ignored", {u"ab", u"a\u200Db"}, {u"ab", u"a\u200Db 2"}},
        {"a long extension goes", {u"n.a-very-long-extension", u"N.a-very-long-extension"},
         {u"n.a-very-long-extension", u"N.a-very-long-extension 2"}},
        {"a leading dot is no extension", {u".rc", u".RC"}, {u".rc", u".RC 2"}},
        // U+01D5 decomposes to three units; the test folder takes no name
        // longer than 255 units itself.
        {"255 units, the pair kept whole", {Repeat(u"\u01D5", 84) + u"ee" + emoji}, {Repeat(kU, 84) + u"ee"}},
        {"255 units, the extension kept", {Repeat(u"\u01D5", 100) + u".txt"},
         {Repeat(kU, 100).substr(0, 251) + u".txt"}},
        {"cut twins", {Repeat(u"\u01D5", 200) + u"1", Repeat(u"\u01D5", 200) + u"2"},
         {Repeat(kU, 85), Repeat(kU, 85).substr(0, 253) + u" 2"}},
    };
    for (const PlusCase& c : cases)
        EXPECT_EQ(HFSPlusNames(c.in), c.out) << c.what;
}

struct StdCase {
    const char* what;
    std::vector<std::u16string> in;
    std::vector<std::string> out;
};

TEST(CatalogFileNames, HFSNames) {
    // Limits here count Mac Roman bytes: 27 + 4 for ".txt" makes 31, and the numbered twin gives
    // up two more letters, 25 + 2 + 4. A surrogate pair becomes a single underscore.
    const StdCase cases[] = {
        {"case twins", {u"Read Me", u"READ ME"}, {"Read Me", "READ ME 2"}},
        {"diacritics count", {u"cafe", u"caf\u00E9"}, {"cafe", "caf\x8E"}},
        {"no Mac Roman form", {u"\u65E5\u672C.txt", u"\u4E2D\u6587.txt", u"\U0001F600"}, {"__.txt", "__ 2.txt", "_"}},
        {"':' and bytes that were no UTF-8", {u"a:b", u"x\xDCE9y"}, {"a/b", "x_y"}},
        {"31 bytes, the extension kept", {std::u16string(40, u'a') + u".txt", std::u16string(40, u'A') + u".txt"},
         {std::string(27, 'a') + ".txt", std::string(25, 'A') + " 2.txt"}},
    };
    for (const StdCase& c : cases)
        EXPECT_EQ(HFSNames(c.in), c.out) << c.what;
}

// Many items of one name each cost a step, and all stay apart.
TEST(CatalogFileNames, ManyClashesAllNumbered) {
    std::vector<std::u16string> in(3000, u"same.txt");
    std::vector<std::u16string> out = HFSPlusNames(in);
    EXPECT_EQ(out.front(), u"same.txt");
    EXPECT_EQ(out.back(), u"same 3000.txt");
    // The first and last names are checked before this sort loses the order; std::unique finds
    // only neighbouring duplicates, so it needs sorted input.
    std::sort(out.begin(), out.end());
    EXPECT_EQ(std::unique(out.begin(), out.end()), out.end());
}

// Names of several folders, more units than one block of the table holds:
// the same names in each folder stay unnumbered, and every name, stored as
// given or changed (':'), comes back whole.
TEST(CatalogFileNames, ABigTreesNamesComeBackWhole) {
    FakeDir root(u"Disc", 2, 1);
    std::map<UInt32, std::u16string> expected;
    UInt32 id = kFirstID;
    for (int f = 0; f < 3; ++f) {
        const std::string number = std::to_string(f);
        // The folder takes the current ID before it is advanced, so folder 0 is 16, its files are
        // 17 to 416 and folder 1 is 417.
        FakeDir* folder = root.AddFolder(u"folder " + std::u16string(number.begin(), number.end()), id);
        expected[id] = u"folder " + std::u16string(number.begin(), number.end());
        ++id;
        for (int i = 0; i < 400; ++i) {
            const std::string digits = std::to_string(i);
            const std::u16string stem(digits.begin(), digits.end());
            // The leading digits keep names distinct within a folder, and at 203 units or fewer
            // none is cut, so only the ':' in odd items changes.
            folder->AddFile(stem + std::u16string(200, i % 2 ? u':' : u'n'), id);
            expected[id++] = stem + std::u16string(200, i % 2 ? u'/' : u'n');
        }
    }
    CCatalogFileHFSExt catalog;
    CLeafNodeListHFSExt list(&catalog);
    root.AddRecords(list);
    for (const auto& [item, name] : expected) {
        HFSUniStr255 stored;
        list.StoredNames().GetHFSPlusName(item, stored);
        EXPECT_EQ(Units(stored), name) << item;
        // The second getter must agree with the buffer version for the same ID.
        EXPECT_EQ(list.StoredNames().HFSPlusName(item), name) << item;
    }
}

} // namespace
