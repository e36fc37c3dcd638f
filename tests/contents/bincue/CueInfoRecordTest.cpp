// What a parsed sheet gives back: the track records and their texts, names,
// copies, the pairing of sheet and image, and the CD-Text file.
#include "tests/contents/bincue/CueSheetFixture.h"

#include <cstring>

namespace {

// Reads a Pascal string: the first byte holds the length and the text follows without a closing
// zero. A length byte reaches 255, hence the 256-byte buffers in the tests.
std::string Prefixed(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

} // namespace

TEST_F(CueSheetTest, RecordsKeepFlagsTextsAndNames) {
    // One sheet gathers the awkward inputs: a catalog number and an ISRC that are too long, a
    // folder path in the FILE line, an unknown flag, quotes inside a title and an unquoted
    // performer of two words.
    ASSERT_EQ(Parse("REM made by hand\n"
                    "CATALOG 12345678901234567\n"
                    "FILE \"C:\\Discs\\My Disc.bin\" MOTOROLA\n"
                    "TITLE \"dropped with the first TRACK\"\n"
                    "TRACK 01 AUDIO\n"
                    "  FLAGS PRE SCMS 4CH BOGUS\n"
                    "  TITLE \"Say \"hi\"now\" extra\n"
                    "  PERFORMER Someone Else\n"
                    "  SONGWRITER \"Writer\"\n"
                    "  ISRC ABCDE1234567890\n"
                    "  INDEX 01 00:00:00\n"
                    "  INDEX 02 00:01:00\n"
                    "TRACK 02 AUDIO\n"
                    "  INDEX 01 00:10:00\n"
                    "TRACK 03 MODE1/2352\n"
                    "  INDEX 01 00:20:00\n"),
              noErr);
    BinTrackInfo first = Track(1);
    EXPECT_EQ(first.fileType, kBinFileMotorola);
    // BOGUS is skipped without failing the parse. Copying counts as permitted although the FLAGS
    // line does not mention it.
    EXPECT_EQ(first.flags, kBinFlagCopyPermitted | kBinFlagPreEmphasis | kBinFlagSerialCopy | kBinFlagFourChannels);
    // The inner quotes stay in the title; it ends at the quote before the word extra, which is
    // dropped.
    EXPECT_STREQ(first.title, "Say \"hi\"now");
    // Without quotes a text ends at the first blank.
    EXPECT_STREQ(first.performer, "Someone");
    EXPECT_STREQ(first.songwriter, "Writer");
    // The 15 characters in the sheet are cut to the 12 of an ISRC.
    EXPECT_STREQ(first.isrc, "ABCDE1234567");
    // Track 3 has no FLAGS line; its data flag follows from the MODE1/2352 type.
    EXPECT_EQ(Track(3).flags, kBinFlagCopyPermitted | kBinFlagData);
    EXPECT_EQ(fCue.GetNumDataTracks(), 1);
    EXPECT_EQ(fCue.GetNumAudioTracks(), 2);

    EXPECT_TRUE(fCue.GetPreEmphasis(1));
    EXPECT_FALSE(fCue.GetPreEmphasis(2));
    EXPECT_FALSE(fCue.GetCopyProhibited(1));
    // The byte order comes from the FILE line and holds for the tracks listed under it, not just
    // the first.
    EXPECT_EQ(fCue.GetTrackEncoding(2), kBinFileMotorola);
    unsigned char text[256];
    fCue.GetISRC(1, text);
    EXPECT_EQ(Prefixed(text), "ABCDE1234567");
    fCue.GetISRC(2, text);
    // A track without an ISRC gives a string of length zero, not an error.
    EXPECT_EQ(Prefixed(text), "");
    fCue.GetMCN(text);
    // The catalog number is cut from 17 digits to 13.
    EXPECT_EQ(Prefixed(text), "1234567890123");

    TCFString name;
    // Track 0 stands for the disc. Its name is taken from the FILE line without folder and suffix,
    // as the title given before the first TRACK is not kept.
    fCue.GetTrackName(0, name);
    EXPECT_EQ(Utf8(name), "My Disc");
    fCue.GetTrackName(1, name);
    EXPECT_EQ(Utf8(name), "Say \"hi\"now");
    // An untitled track is named by its number and kind.
    fCue.GetTrackName(2, name);
    EXPECT_EQ(Utf8(name), "2 Audio Track");
    fCue.GetTrackName(3, name);
    EXPECT_EQ(Utf8(name), "3 Data Track");
    // One past the last track gives an empty name.
    fCue.GetTrackName(4, name);
    EXPECT_EQ(Utf8(name), "");
    fCue.GetArtist(1, name);
    EXPECT_EQ(Utf8(name), "Someone");
    EXPECT_EQ(Utf8(fCue.GetDescription()), "disc.cue/disc.bin");
}

TEST_F(CueSheetTest, SheetTextsAreWindowsLatin1) {
    // Byte 0x80 tells the encodings apart: it is the euro sign in Windows Latin-1 but a control
    // character in ISO 8859-1. The byte 0xE9 is the same letter in both.
    ASSERT_EQ(Parse("FILE \"Caf\xe9.bin\"\nTRACK 01 AUDIO\nTITLE \"\x80 5\"\nINDEX 01 00:00:00\n"), noErr);
    TCFString name;
    fCue.GetTrackName(0, name);
    EXPECT_EQ(Utf8(name), "Caf\xc3\xa9");
    fCue.GetTrackName(1, name);
    EXPECT_EQ(Utf8(name), "\xe2\x82\xac 5");
}

TEST_F(CueSheetTest, FileLinesGiveTheImageNameAndItsByteOrder) {
    const struct {
        const char* line;
        const char* name;
        UInt8 type;
    } cases[] = {
        {"FILE \"two words.bin\" BINARY", "two words", kBinFileBinary},
        {"FILE bare.img MOTOROLA", "bare", kBinFileMotorola},
        {"FILE \"D:\\rips\\game.bin\" BINARY", "game", kBinFileBinary},
        {"FILE untyped.bin", "untyped", kBinFileBinary},
        {"FILE other.bin SOMETHING", "other", kBinFileBinary},
    };
    // A missing or unknown type word falls back to binary, and a Windows path loses its folders.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ASSERT_EQ(Parse(std::string(c.line) + "\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), noErr);
        TCFString name;
        fCue.GetTrackName(0, name);
        EXPECT_EQ(Utf8(name), c.name);
        EXPECT_EQ(fCue.GetTrackEncoding(1), c.type);
    }
}

TEST_F(CueSheetTest, DiscNamesWithoutAFileNameFollowTheFirstTrack) {
    CCueInfo empty;
    TCFString name;
    empty.GetTrackName(0, name);
    EXPECT_EQ(Utf8(name), "Audio CD");
    EXPECT_EQ(empty.GetTrackMode(1), kBinModeNone);
    EXPECT_EQ(empty.GetNumSectors(1), 0);
    BinTrackInfo info;
    // The record is filled with 0x55 first, so a zero sector size afterwards shows that a failing
    // GetTrackInfo still clears it.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(empty.GetTrackInfo(1, info), paramErr);
    EXPECT_EQ(info.sectorSize, 0);
}

TEST_F(CueSheetTest, CopiesAreIndependentAndResetEmpties) {
    // CD-Text comes in packs of 18 bytes, so 72 bytes are four packs, enough for the file to be
    // kept.
    WriteFile("texts.cdt", std::string(72, 'p'));
    ASSERT_EQ(Parse("FILE disc.bin\nCDTEXTFILE texts.cdt\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), noErr);
    // Copy construction and assignment are separate paths, so each gets its own object.
    CCueInfo copy(fCue);
    CCueInfo assigned;
    assigned = fCue;
    // The source is emptied before the copies are read; if they shared its CD-Text buffer, the
    // comparison below would fail or read freed memory.
    fCue.Reset();
    EXPECT_EQ(fCue.GetNumTracks(), 0);
    long length = -1;
    EXPECT_EQ(fCue.GetCDTextData(length), nullptr);
    for (CCueInfo* c : {&copy, &assigned}) {
        EXPECT_EQ(c->GetNumTracks(), 1);
        EXPECT_EQ(c->GetNumSectors(1), 3000);
        const UInt8* data = c->GetCDTextData(length);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), length), std::string(72, 'p'));
    }
}

TEST_F(CueSheetTest, SheetAndImagePairByName) {
    MakeImage("a.img", 400000);
    MakeImage("a.wav", 400000);
    WriteFile("a.cue", "FILE a.img\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    TFSSpec image;
    EXPECT_EQ(CCueInfo::CueSpecToBinSpec(Spec("a.cue"), image, true), noErr);
    EXPECT_EQ(Utf8(image.GetName()), "a.img");
    // With false as the last argument the image need not exist: b.bin is only the name it would
    // have. The same call with true reports fnfErr.
    EXPECT_EQ(CCueInfo::CueSpecToBinSpec(Spec("b.cue"), image, false), noErr);
    EXPECT_EQ(Utf8(image.GetName()), "b.bin");
    EXPECT_EQ(CCueInfo::CueSpecToBinSpec(Spec("b.cue"), image, true), fnfErr);
    TFSSpec cue;
    // The sheet's FILE line names a.img, yet a.wav finds it too, because the shared base name is
    // enough.
    EXPECT_EQ(CCueInfo::BinSpecToCueSpec(Spec("a.wav"), cue, true), noErr);
    EXPECT_EQ(Utf8(cue.GetName()), "a.cue");
    // The iso suffix is not one of a bin/cue pair, so even a.cue standing in the folder is not
    // returned.
    EXPECT_EQ(CCueInfo::BinSpecToCueSpec(Spec("a.iso"), cue, false), fnfErr);

    MakeImage("lone.bin", 400000);
    // The flag asks whether the partner must exist: lone.bin has a good suffix but no sheet.
    EXPECT_TRUE(CCueInfo::IsValidBinSpec(Spec("lone.bin"), false));
    EXPECT_FALSE(CCueInfo::IsValidBinSpec(Spec("lone.bin"), true));
    EXPECT_TRUE(CCueInfo::IsValidCueSpec(Spec("a.cue"), true));
    EXPECT_FALSE(CCueInfo::IsValidCueSpec(Spec("a.img"), false));

    TFSSpec given = Spec("a.cue");
    EXPECT_EQ(fCue.InitWithBinOrCueFile(given), noErr);
    // The spec went in as the sheet and comes back as its image.
    EXPECT_EQ(Utf8(given.GetName()), "a.img");
    EXPECT_EQ(fCue.InitWithBinFile(Spec("a.wav")), noErr);
    EXPECT_EQ(fCue.InitWithBinFile(Spec("lone.bin")), fnfErr);
    // The two errors differ: fnfErr means that a partner is missing, paramErr that the file is of
    // the wrong kind, here a sheet given as an image.
    EXPECT_EQ(fCue.InitWithBinFile(Spec("a.cue")), paramErr);
    TFSSpec missingImage = Spec("solo.cue");
    WriteFile("solo.cue", "FILE solo.bin\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_EQ(fCue.InitWithBinOrCueFile(missingImage), fnfErr);
    TFSSpec other = Spec("notes.txt");
    WriteFile("notes.txt", "text");
    EXPECT_EQ(fCue.InitWithBinOrCueFile(other), paramErr);
}

// A sheet made by another program may name an image of another name: with no
// image of the sheet's own name beside it, its FILE line finds the image in
// the sheet's folder, and an image of a bin/cue pair's suffix finds the sheet
// that names it (an image of another kind keeps its own tracks, whatever sheet
// stands beside it). A name that leaves the folder, or names nothing there,
// pairs with nothing.
TEST_F(CueSheetTest, WithoutAPartnerOfTheSameNameTheFileLinePairsSheetAndImage) {
    struct Case {
        const char* sheet;
        const char* fileLine;
        const char* image; // made beside the sheet; null for none
        const char* paired; // the image the sheet pairs with; null for none
    };
    const Case cases[] = {
        {"disc.cue", "FILE \"data.bin\" BINARY", "data.bin", "data.bin"},
        {"game.cue", "FILE \"C:\\rips\\game image.iso\" BINARY", "game image.iso", "game image.iso"},
        {"own.cue", "FILE \"other.bin\" BINARY", "own.bin", "own.bin"},
        {"gone.cue", "FILE \"nowhere.bin\" BINARY", nullptr, nullptr},
        {"up.cue", "FILE \"../up.bin\" BINARY", nullptr, nullptr},
    };
    // This image exists before the loop so that own.cue has a real choice: its FILE line names
    // other.bin, but own.bin shares its name and wins.
    MakeImage("other.bin", 400000);
    // Files from earlier rows stay in the folder, so a new row needs names that no other sheet
    // claims.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        if (c.image) MakeImage(c.image, 400000);
        WriteFile(c.sheet, std::string(c.fileLine) + "\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n");
        TFSSpec image;
        // For these rows neither an image of the sheet's name nor a usable one from the FILE line
        // is there.
        if (!c.paired) {
            EXPECT_EQ(CCueInfo::CueSpecToBinSpec(Spec(c.sheet), image, true), fnfErr);
            continue;
        }
        ASSERT_EQ(CCueInfo::CueSpecToBinSpec(Spec(c.sheet), image, true), noErr);
        EXPECT_EQ(Utf8(image.GetName()), c.paired);
        TFSSpec given = Spec(c.sheet);
        EXPECT_EQ(fCue.InitWithBinOrCueFile(given), noErr);
        EXPECT_EQ(Utf8(given.GetName()), c.paired);
        TFSSpec cue;
        // The pairing is not symmetric: game.cue finds its iso image, but the iso does not find
        // the sheet.
        if (!CCueInfo::IsValidBinName(TCFString(c.paired))) {
            EXPECT_EQ(CCueInfo::BinSpecToCueSpec(Spec(c.paired), cue, true), fnfErr);
            continue;
        }
        ASSERT_EQ(CCueInfo::BinSpecToCueSpec(Spec(c.paired), cue, true), noErr);
        // data.bin reaches disc.cue through the FILE line, own.bin reaches own.cue by name.
        EXPECT_EQ(Utf8(cue.GetName()), c.sheet);
        EXPECT_EQ(fCue.InitWithBinFile(Spec(c.paired)), noErr);
        EXPECT_EQ(fCue.GetNumTracks(), 1);
    }
    // An image that no sheet names, and whose name no sheet shares, has none.
    MakeImage("stray.bin", 400000);
    TFSSpec cue;
    EXPECT_EQ(CCueInfo::BinSpecToCueSpec(Spec("stray.bin"), cue, true), fnfErr);
}

// The write path copies at most 512 packs; a file it could not take whole is
// ignored and the sheet stays good.
TEST_F(CueSheetTest, ACDTextFileIsKeptOnlyInAShapeTheWritePathTakes) {
    // A good length is 4 to 512 packs of 18 bytes, with or without 4 bytes more: 72 = 4 * 18, 76 =
    // 72 + 4, 9216 = 512 * 18, 9220 = 9216 + 4. Refused are three packs (54, 58), a broken pack
    // (73) and 513 packs (9234, 9238). 1048576 is 4 + 58254 * 18, so it has the right shape and
    // fails on size alone.
    const struct {
        long length;
        bool kept;
    } cases[] = {
        {72, true},   {76, true},    {9216, true},  {9220, true},   {54, false},   {58, false},
        {73, false},  {9234, false}, {9238, false}, {1048576, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        MakeImage("texts.cdt", c.length);
        ASSERT_EQ(Parse("FILE disc.bin\nCDTEXTFILE \"C:\\cd\\texts.cdt\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), noErr);
        char name[CCueInfo::kTextSize];
        // The name is kept, without its folders, even where the data is refused.
        EXPECT_TRUE(fCue.GetCDTextFileName(name));
        EXPECT_STREQ(name, "texts.cdt");
        long length = 0;
        EXPECT_EQ(fCue.GetCDTextData(length) != nullptr, c.kept);
        EXPECT_EQ(length, c.kept ? c.length : 0);
    }
}

TEST_F(CueSheetTest, ACDTextNameOnlyReachesARegularFileBesideTheSheet) {
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0755), 0);
    // This file has a good length, so a refusal in the first row cannot come from its size.
    MakeImage("sub/texts.cdt", 72);
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {"sub/texts.cdt", false}, // read as texts.cdt beside the sheet: missing
        {"sub", false},           // a folder
        {"missing.cdt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Parse("FILE disc.bin\nCDTEXTFILE \"" + std::string(c.name) + "\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"),
                  noErr);
        long length = 0;
        EXPECT_EQ(fCue.GetCDTextData(length) != nullptr, c.kept);
    }
    // 90 bytes are five packs, against 72 in the sub folder, so the length tells which of the two
    // files was read.
    MakeImage("texts.cdt", 90);
    ASSERT_EQ(Parse("FILE disc.bin\nCDTEXTFILE \"../sub/texts.cdt\"\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n"), noErr);
    long length = 0;
    EXPECT_NE(fCue.GetCDTextData(length), nullptr);
    EXPECT_EQ(length, 90);
}
