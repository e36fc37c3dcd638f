// The short FSSpec names of items on Linux volumes: the tree of a volume
// being built opens each item again by this name, so it must lead back to
// that very item's bytes on disk and to no other.
#include "files/catalog/FSNameCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ShortName(const std::string& posixName, UInt32 nodeID) {
    unsigned char str63[64] = {0};
    FSNameCodec::ToShortName(posixName, nodeID, str63);
    return std::string(reinterpret_cast<const char*>(str63 + 1), str63[0]);
}

} // namespace

TEST(ShortNames, NameIsKeptOnlyWhenItSpellsTheSameBytes) {
    struct Case {
        std::string posixName;
        std::string shortName; // Mac Roman
    };
    const Case cases[] = {
        {"plain.txt", "plain.txt"},
        {"caf\xC3\xA9.txt", "caf\x8E.txt"},       // composed: Mac Roman has it
        {"cafe\xCC\x81.txt", "caf\x8E#4D2.txt"},  // decomposed: the same bytes would name the other
        {"e\xCC\x81", "\x8E#4D2"},
        {"latin\xE9.txt", "latin_#4D2.txt"},
    };
    for (const Case& c : cases) {
        std::string shortName = ShortName(c.posixName, 0x4D2);
        EXPECT_EQ(shortName, c.shortName) << c.posixName;
        unsigned char pascal[64] = {UInt8(shortName.size())};
        shortName.copy(reinterpret_cast<char*>(pascal + 1), shortName.size());
        bool byName = FSNameCodec::FromMacRoman(pascal) == c.posixName;
        EXPECT_TRUE(byName || FSNameCodec::ShortNameNodeID(pascal) == 0x4D2) << c.posixName;
    }
}
