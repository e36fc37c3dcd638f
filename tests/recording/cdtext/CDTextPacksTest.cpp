// CD-Text packs: what a group of titles and performers becomes, checked byte
// by byte, by Python's CRC and by the public CD-Text library; and parsing,
// which must bound everything it is given.
#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/cdtext/UCDText.h"
#include "tests/support/ScratchFolderTest.h"

#include <cstdio>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr unsigned long kUTF8 = 0x08000100;
constexpr int kPack = CDTextBlock::kPackSize;

TCFString Text(const char* utf8) { return TCFString(utf8, kUTF8); }

std::string UTF8(const TCFString& text) {
    char out[1024] = {};
    text.UTF8(sizeof out - 1, out);
    return out;
}

std::vector<UInt8> Build(CDTextGroup& group) {
    std::vector<UInt8> packs(UCDText::kPackBufferSize, 0);
    long length = group.BuildCDTextGroup(packs.data());
    EXPECT_LE(length, UCDText::kPackBufferSize);
    packs.resize(size_t(length));
    return packs;
}

// The text bytes of every pack of one type in one block, in order.
std::string TextOf(const std::vector<UInt8>& packs, UInt8 type, int block = 0) {
    std::string text;
    for (size_t at = 0; at + kPack <= packs.size(); at += kPack)
        if (packs[at] == type && ((packs[at + 3] >> 4) & 7) == block)
            text.append(reinterpret_cast<const char*>(&packs[at + 4]), 12);
    return text;
}

class CDTextPacksTest : public ScratchFolderTest {
protected:
    CDTextPacksTest() : ScratchFolderTest("kavor-cdtext") {}

    std::string Save(const std::vector<UInt8>& packs, const char* name = "packs.cdt") {
        WriteFile(name, std::string(packs.begin(), packs.end()));
        return Path(name);
    }
};

TEST_F(CDTextPacksTest, AnEmptyDiscTitleIsASpaceAndARepeatedTitleTheTabMarker) {
    CDTextGroup group(2);
    group.SetTitle(1, Text("Song"));
    group.SetTitle(2, Text("Song"));
    std::vector<UInt8> packs = Build(group);
    std::string title = TextOf(packs, CDTextBlock::kTitlePack);
    EXPECT_EQ(title, std::string(" \0Song\0\t\0", 9) + std::string(3, '\0'));
    // Title pack, performer pack (three empty strings), three size packs.
    ASSERT_EQ(packs.size(), size_t(5 * kPack));
    EXPECT_EQ(TextOf(packs, CDTextBlock::kPerformerPack), std::string(" \0 \0 \0", 6) + std::string(6, '\0'));
    const UInt8* size = &packs[2 * kPack];
    EXPECT_EQ(size[0], 0x8F);
    EXPECT_EQ(size[4], 0x00) << "ISO 8859-1";
    EXPECT_EQ(size[5], 1);
    EXPECT_EQ(size[6], 2);
    EXPECT_EQ(size[8], 1) << "one title pack";
    EXPECT_EQ(size[9], 1) << "one performer pack";
    EXPECT_EQ(packs[3 * kPack + 4 + 7], 3) << "three size packs";
    EXPECT_EQ(packs[3 * kPack + 4 + 8], 4) << "last sequence number: text packs + 2";
    EXPECT_EQ(packs[4 * kPack + 4 + 4], 0x09) << "English";
}

TEST_F(CDTextPacksTest, AJapaneseTitleGoesToTheDoubleByteBlockWithTheSingleByteTextCopied) {
    CDTextGroup group(1);
    group.SetTitle(1, Text("Sakura"));
    group.SetTitle(1, Text("\xE6\xA1\x9C"));  // 桜
    group.SetArtist(1, Text("Artist"));
    ASSERT_EQ(group.GetBlockCount(), 2);
    EXPECT_TRUE(group.Block(0)->GetTitle(1).IsEmpty()) << "the single-byte entry is emptied";
    std::vector<UInt8> packs = Build(group);

    // The double-byte block's title text: a wide space for the empty disc
    // title, then the character, each ended by two zero bytes.
    std::string title = TextOf(packs, CDTextBlock::kTitlePack, 1);
    EXPECT_EQ(title.substr(0, 8), std::string("\x81\x40\0\0\x8D\xF7\0\0", 8));
    for (size_t at = 0; at < packs.size(); at += kPack) {
        if (((packs[at + 3] >> 4) & 7) == 1) {
            EXPECT_TRUE(packs[at + 3] & 0x80);
        }
    }

    CDTextGroup parsed(packs.data(), long(packs.size()));
    ASSERT_EQ(parsed.GetBlockCount(), 2);
    EXPECT_EQ(UTF8(parsed.Block(1)->GetTitle(1)), "\xE6\xA1\x9C");
    EXPECT_EQ(UTF8(parsed.Block(1)->GetArtist(1)), "Ａｒｔｉｓｔ") << "copied and widened";
    EXPECT_EQ(UTF8(parsed.Block(0)->GetArtist(1)), "Artist");
    // Each block's size information names both blocks.
    for (size_t at = 0; at < packs.size(); at += kPack)
        if (packs[at] == 0x8F && packs[at + 1] == 2) {
            EXPECT_EQ(packs[at + 4 + 4], 0x09);
            EXPECT_EQ(packs[at + 4 + 5], 0x69);
        }
}

TEST_F(CDTextPacksTest, ThreeHundredLongStringsStopAtTwoHundredFiftyThreeTextPacks) {
    CDTextGroup group(99);
    for (short track = 0; track <= 99; ++track) {
        std::string text = "Track " + std::to_string(track) + " " + std::string(60, 'a' + track % 26);
        group.SetTitle(track, Text(text.c_str()));
        group.SetArtist(track, Text(("By " + text).c_str()));
    }
    std::vector<UInt8> packs = Build(group);
    ASSERT_EQ(packs.size(), size_t(256 * kPack));
    for (int i = 0; i < 253; ++i)
        EXPECT_NE(packs[size_t(i) * kPack], 0x8F);
    for (int i = 253; i < 256; ++i) {
        EXPECT_EQ(packs[size_t(i) * kPack], 0x8F);
        EXPECT_EQ(packs[size_t(i) * kPack + 2], i);
    }
    EXPECT_EQ(packs[254 * kPack + 4 + 8], 255) << "last sequence number";
    // Character positions never pass 15.
    for (size_t at = 0; at < packs.size(); at += kPack)
        EXPECT_LE(packs[at + 3] & 0x0F, 15);
}

TEST_F(CDTextPacksTest, EveryPackCRCIsTheInvertedCCITTCRCPythonComputes) {
    CDTextGroup group(3);
    group.SetTitle(0, Text("Album"));
    group.SetArtist(0, Text("Artist"));
    for (short track = 1; track <= 3; ++track)
        group.SetTitle(track, Text(("Title number " + std::to_string(track)).c_str()));
    group.SetTitle(2, Text("\xE6\x97\xA5\xE6\x9C\xAC"));
    std::string file = Save(Build(group));
    std::string out = Run("python3 -c \"import binascii,sys\n"
                          "d=open(sys.argv[1],'rb').read()\n"
                          "bad=[i for i in range(0,len(d),18) if (binascii.crc_hqx(d[i:i+16],0)^0xFFFF)"
                          "!=int.from_bytes(d[i+16:i+18],'big')]\n"
                          "print(len(d)//18,'packs',len(bad),'bad')\" '" + file + "'");
    EXPECT_NE(out.find(" packs 0 bad"), std::string::npos) << out;
    EXPECT_EQ(out.find("0 packs"), std::string::npos) << out;
}

TEST_F(CDTextPacksTest, ThePublicCDTextLibraryReadsOurPacks) {
    CDTextGroup group(2);
    group.SetTitle(0, Text("Album"));
    group.SetArtist(0, Text("Artist"));
    group.SetTitle(1, Text("First song"));
    group.SetTitle(2, Text("Second song, a title longer than one pack"));
    group.SetArtist(1, Text("Caf\xC3\xA9"));
    group.SetArtist(2, Text("Caf\xC3\xA9"));
    std::string out = Run(kavortest::BinaryDir() + "/tests/recording/cdtext/cdtext_decode '" + Save(Build(group)) + "'");
    for (const char* line : {"9 T 0 Album", "9 P 0 Artist", "9 T 1 First song",
                             "9 T 2 Second song, a title longer than one pack", "9 P 1 Caf\xC3\xA9",
                             "9 P 2 Caf\xC3\xA9"})
        EXPECT_NE(out.find(std::string(line) + "\n"), std::string::npos) << line << " in\n" << out;
}

TEST_F(CDTextPacksTest, ParsingGivesBackWhatWasBuilt) {
    CDTextGroup group(3);
    group.SetTitle(0, Text("Album"));
    group.SetArtist(0, Text("Artist"));
    group.SetTitle(1, Text("One"));
    group.SetTitle(2, Text("One"));
    group.SetTitle(3, Text(std::string(40, 'x').c_str()));
    std::vector<UInt8> packs = Build(group);
    CDTextGroup parsed(packs.data(), long(packs.size()));
    EXPECT_EQ(parsed.GetNumTracks(), 3);
    EXPECT_EQ(UTF8(parsed.GetTitle(0)), "Album");
    EXPECT_EQ(UTF8(parsed.GetArtist(0)), "Artist");
    EXPECT_EQ(UTF8(parsed.GetTitle(2)), "One") << "the tab marker";
    EXPECT_EQ(UTF8(parsed.GetTitle(3)), std::string(40, 'x'));
    EXPECT_TRUE(parsed.GetArtist(1).IsEmpty()) << "a space is no text";
}

// A block of packs with one size pack of the given payload.
std::vector<UInt8> Packs(std::initializer_list<std::vector<UInt8>> list) {
    std::vector<UInt8> out;
    for (const auto& pack : list) {
        std::vector<UInt8> p(kPack, 0);
        std::copy(pack.begin(), pack.end(), p.begin());
        UCDText::FillPackCRC(p.data());
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST_F(CDTextPacksTest, MalformedPackDataGivesAnEmptyGroupAndNeverReadsPastIt) {
    // Size information: one track, last sequence numbers far beyond the data.
    std::vector<UInt8> s0 = {0x8F, 0, 0, 0, 0x00, 1, 1}, s1 = {0x8F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200, 250},
                       s2 = {0x8F, 2, 0, 0, 0x09};
    std::vector<UInt8> longText = {0x80, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l'};
    struct Case {
        const char* what;
        std::vector<UInt8> data;
        int blocks;
    } cases[] = {
        {"nothing", {}, 0},
        {"less than a pack", std::vector<UInt8>(17, 0x8F), 0},
        {"two size packs", Packs({longText, s0, s1}), 0},
        {"extents beyond the data", Packs({longText, s0, s1, s2}), 1},
        {"a cut pack at the end", [&] {
             auto d = Packs({s0, s1, s2, longText});
             d.resize(d.size() - 5);
             return d;
         }(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDTextGroup group(c.data.empty() ? nullptr : c.data.data(), long(c.data.size()));
        EXPECT_EQ(group.GetBlockCount(), c.blocks);
    }
}

TEST_F(CDTextPacksTest, ParsingIgnoresTracksOverNinetyNineAndCutsStringsAt255) {
    std::vector<std::vector<UInt8>> list;
    // Track 120's title, then a 300-character title of track 1.
    list.push_back({0x80, 120, 0, 0, 'l', 'o', 's', 't', 0});
    std::string big(300, 'q');
    big.push_back('\0');
    for (size_t at = 0; at < big.size(); at += 12) {
        std::vector<UInt8> pack = {0x80, 1, 0, 0};
        for (size_t i = at; i < std::min(big.size(), at + 12); ++i)
            pack.push_back(UInt8(big[i]));
        list.push_back(pack);
    }
    list.push_back({0x8F, 0, 0, 0, 0x00, 1, 1});
    list.push_back({0x8F, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, UInt8(list.size() + 1)});
    list.push_back({0x8F, 2, 0, 0, 0x09});
    std::vector<UInt8> data;
    for (const auto& pack : list) {
        std::vector<UInt8> p(kPack, 0);
        std::copy(pack.begin(), pack.end(), p.begin());
        data.insert(data.end(), p.begin(), p.end());
    }
    CDTextGroup group(data.data(), long(data.size()));
    ASSERT_EQ(group.GetBlockCount(), 1);
    EXPECT_EQ(UTF8(group.GetTitle(1)), std::string(255, 'q'));
    for (short track = 0; track < 100; ++track)
        EXPECT_NE(UTF8(group.GetTitle(track)), "lost");
}

TEST_F(CDTextPacksTest, SymbolsAreSixBitsOfEveryThreeBytes) {
    const UInt8 bytes[3] = {0xFC, 0x0F, 0xC3};
    UInt8 symbols[4] = {};
    EXPECT_EQ(UCDText::ConvertToSubcodeSymbols(bytes, 3, symbols), 4);
    EXPECT_EQ(symbols[0], 0x3F);
    EXPECT_EQ(symbols[1], 0x00);
    EXPECT_EQ(symbols[2], 0x3F);
    EXPECT_EQ(symbols[3], 0x03);
}

} // namespace
