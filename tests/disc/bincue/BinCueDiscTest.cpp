// The bin/cue disc: the tracks a cue sheet gives it, what it reports of
// them, the sheets it refuses, and the CD-Text file it takes over.
#include "BinCueDiscFixture.h"

#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CDataBinCue.h"
#include "src/disc/kinds/CBinCueDisc.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/core/LException.h"

#include <fstream>
#include <functional>

namespace {

using namespace bincuetest;

// Runs the action and turns an LException into its error code, so that a refusal can be compared
// as a number. noErr means that the action threw no LException; an exception of another type is
// not caught here and fails the test.
SInt32 FailureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return noErr;
}

class BinCueDiscTest : public BinCueTest {
protected:
    // Passes the file as ChooseData's second argument with a null first one. The spec is a local
    // captured by reference, which works because the action runs before Choose returns.
    SInt32 Choose(CBinCueDisc& disc, const std::string& name) {
        TFSSpec file = Spec(name);
        return FailureOf([&] { disc.ChooseData(nullptr, &file); });
    }
};

TEST_F(BinCueDiscTest, EveryDataTrackOfTheSheetBecomesAnXATrackInSheetOrder) {
    // The lengths differ so that the sheet's start times do too: INDEX 01 is 00:00:00 for track 1,
    // 00:05:25 for track 2 (sector 400 = 5 * 75 + 25) and 00:12:00 for track 3 (sector 900). The
    // CATALOG line lands before the FILE line, where it belongs to the whole disc.
    MakeBinCue("game", {{"MODE1/2352", 2352, 400}, {"MODE1/2352", 2352, 500}, {"MODE1/2352", 2352, 600}},
               "CATALOG 1234567890123\n");
    CBinCueDisc disc;
    ASSERT_EQ(Choose(disc, "game.cue"), noErr);
    ASSERT_EQ(disc.GetNumTracks(), 3);
    for (short t = 1; t <= 3; ++t) {
        CTrack* track = disc.NthTrack(t);
        ASSERT_NE(dynamic_cast<CXATrack*>(track), nullptr) << t;
        EXPECT_EQ(track->GetTrackType(), CTrack::kCDROM) << t;
        // The image stores 2352 bytes a sector, but the track reports the 2048 bytes of user data.
        EXPECT_EQ(track->GetSectorSize(), 2048) << t;
        auto* content = dynamic_cast<CDataBinCue*>(track->GetTrackData());
        ASSERT_NE(content, nullptr);
        // The expected number changes with t, so a current track common to the three contents
        // would fail this check.
        EXPECT_EQ(content->GetBinFile()->GetCurrentTrack(), t);
    }
    EXPECT_EQ(Utf8(disc.GetDiscName()), "game");
    EXPECT_EQ(Utf8(disc.GetImageFileName()), "game");
    EXPECT_EQ(disc.GetImageFileType(), OSType('GImg'));
    unsigned char upc[16];
    disc.GetUPC(upc);
    // The code comes back as a Pascal string: upc[0] is its length and the digits start at upc[1].
    // Thirteen digits and the length byte take 14 of the 16 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(upc + 1), upc[0]), "1234567890123");
    EXPECT_FALSE(disc.GetWriteCDText());

    // A second sheet replaces the first one's tracks.
    MakeBinCue("other", {{"MODE2/2352", 2352, 300}});
    // Naming the .bin instead of the .cue works as well, as long as the sheet of the same name
    // lies beside it; orphan.bin in a later test shows the opposite case.
    ASSERT_EQ(Choose(disc, "other.bin"), noErr);
    EXPECT_EQ(disc.GetNumTracks(), 1);
    EXPECT_EQ(Utf8(disc.GetDiscName()), "other");
}

// Mode 1 gives TOC type 1 and Mode 2 gives type 3, whatever the sector size. Verifying depends on
// both: Mode 2 is refused at 2352 bytes but accepted at 2336.
TEST_F(BinCueDiscTest, TocTypeAndVerifyingFollowTrackOnesSectors) {
    struct Case {
        ImageTrack track;
        short tocType;
        bool canVerify;
    } cases[] = {
        {{"MODE1/2352", 2352, 300}, 1, true},
        {{"MODE1/2048", 2048, 300}, 1, true},
        {{"MODE2/2352", 2352, 300}, 3, false},
        {{"MODE2/2336", 2336, 300}, 3, true},
    };
    for (const Case& c : cases) {
        MakeBinCue("disc", {c.track});
        CBinCueDisc disc;
        // Asked before a sheet is chosen, so the values after Choose are known to come from track
        // 1 and not from the disc's initial state.
        EXPECT_EQ(disc.GetTocType(), 0) << "an empty disc counts as audio";
        EXPECT_TRUE(disc.CanVerify());
        ASSERT_EQ(Choose(disc, "disc.cue"), noErr) << c.track.mode;
        EXPECT_EQ(disc.GetTocType(), c.tocType) << c.track.mode;
        EXPECT_EQ(bool(disc.CanVerify()), c.canVerify) << c.track.mode;
    }
}

// Three ways to fail, each with its own message: lonely.cue names a bin that was not made (item
// 75), orphan.bin has no sheet (item 76), and broken.cue has its bin but contains a line that is
// no cue command (item 74).
TEST_F(BinCueDiscTest, SheetsThatDoNotParseAreReportedAndLeaveTheDiscAsItWas) {
    MakeBinCue("game", {{"MODE1/2352", 2352, 300}});
    WriteFile("lonely.cue", "FILE \"lonely.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    WriteFile("orphan.bin", std::string(2352 * 300, '\0'));
    MakeBinCue("broken", {{"MODE1/2352", 2352, 300}});
    // Replaces the good sheet just made and leaves broken.bin in place, so that the parse is the
    // one thing that can fail.
    WriteFile("broken.cue", "FILE \"broken.bin\" BINARY\n  TRACK 01 MODE1/2352\n    NONSENSE 01\n");
    struct Case {
        const char* file;
        short item;
    } cases[] = {{"lonely.cue", 75}, {"orphan.bin", 76}, {"broken.cue", 74}};
    for (const Case& c : cases) {
        CBinCueDisc disc;
        // A good sheet goes in first. The count of 1 after the failure then shows that the old
        // track survived; a disc emptied before parsing would report 0.
        ASSERT_EQ(Choose(disc, "game.cue"), noErr);
        EXPECT_EQ(Choose(disc, c.file), 1) << c.file;
        EXPECT_EQ(disc.GetNumTracks(), 1) << c.file;
        std::string message = Text(8101, c.item, TCFString(c.file));
        // Guards the next check: if the resource text came back empty, searching the alerts for it
        // could succeed without proving anything.
        ASSERT_NE(message.find(c.file), std::string::npos) << "item " << c.item << " names the file";
        EXPECT_TRUE(fAlerts.AnyTextContains(message)) << c.file;
    }
}

TEST_F(BinCueDiscTest, WithoutAFileTheUsersCancelledChoiceIsASilentFailure) {
    MakeBinCue("game", {{"MODE1/2352", 2352, 300}});
    CBinCueDisc disc;
    ASSERT_EQ(Choose(disc, "game.cue"), noErr);
    // With neither spec given, the choice falls to the user. The cancelled choice throws the same
    // code 1 as a refused sheet, and the track already loaded stays.
    EXPECT_EQ(FailureOf([&] { disc.ChooseData(nullptr, nullptr); }), 1);
    EXPECT_EQ(disc.GetNumTracks(), 1);
    CDataBinCue content;
    EXPECT_EQ(FailureOf([&] { content.SelectData(); }), 1);
}

TEST_F(BinCueDiscTest, AudioTracksJoinTheDataTrackAndNewDataTracksAreRefused) {
    MakeBinCue("mixed", {{"MODE1/2352", 2352, 300}, {"AUDIO", 2352, 300}});
    CBinCueDisc disc;
    EXPECT_EQ(Choose(disc, "mixed.cue"), noErr);
    EXPECT_EQ(disc.GetNumTracks(), 2);
    // The refusal arrives as a thrown paramErr, not as a return value.
    EXPECT_EQ(FailureOf([&] { disc.CreateNewDataTrack(); }), paramErr);
}

TEST_F(BinCueDiscTest, DescriptionsCountTheDataTracksByTheirSectors) {
    struct Case {
        std::vector<ImageTrack> tracks;
        short item;
    } cases[] = {
        {{{"MODE1/2352", 2352, 300}}, 35},
        {{{"MODE1/2352", 2352, 300}, {"MODE1/2352", 2352, 300}}, 34},
        {{{"MODE2/2352", 2352, 300}}, 33},
        {{{"MODE2/2352", 2352, 300}, {"MODE2/2352", 2352, 300}}, 6},
    };
    for (const Case& c : cases) {
        MakeBinCue("disc", c.tracks);
        CBinCueDisc disc;
        ASSERT_EQ(Choose(disc, "disc.cue"), noErr);
        TCFString name, info, extra;
        disc.GetDataDescription(name, info, &extra);
        EXPECT_EQ(Utf8(name), Utf8(disc.GetCueInfo().GetDescription()));
        // Builds the expected text from the track count and a resource string, so two Mode 1
        // tracks give "2 " followed by item 34.
        std::string count = std::to_string(c.tracks.size()) + " ";
        EXPECT_EQ(Utf8(info), count + Text(222, c.item)) << c.item;
        EXPECT_TRUE(extra.IsEmpty());
        disc.GetDescription(name, info);
        EXPECT_EQ(Utf8(name), Text(222, 32));
        // GetDescription words its second text differently from GetDataDescription: a lone track
        // lends its own name, disc.bin, while several are counted with item 6 whatever their mode.
        if (c.tracks.size() == 1) {
            TCFString trackName, trackInfo;
            disc.NthTrack(1)->GetDescription(trackName, trackInfo, nullptr);
            EXPECT_EQ(Utf8(info), Utf8(trackName));
            EXPECT_EQ(Utf8(trackName), "disc.bin");
        } else {
            EXPECT_EQ(Utf8(info), "2 " + Text(222, 6));
        }
    }
    CBinCueDisc empty;
    TCFString name, info;
    empty.GetDataDescription(name, info, nullptr);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(info.IsEmpty());
    empty.GetDescription(name, info);
    EXPECT_EQ(Utf8(info), Text(222, 9));
}

// The file is looked for by its base name beside the image; one that is not
// made of whole 18-byte packs after an optional 4-byte header, or holds more
// packs than the write path has room for, is ignored like a missing one.
TEST_F(BinCueDiscTest, TheCDTextFileIsKeptOnlyWhenTheWritePathCanTakeIt) {
    // The limit is 512 packs, 9216 bytes. A size of 181 fails with or without a header (remainders
    // 1 and 15), while 1048576 is well formed, being 4 + 18 * 58254, and is refused for its number
    // of packs.
    struct Case {
        const char* named;
        long size;
        bool kept;
    } cases[] = {
        {"disc.cdt", 18 * 10, true},
        {"disc.cdt", 4 + 18 * 10, true},
        {"disc.cdt", 18 * 512, true},
        {"disc.cdt", 18 * 513, false},
        {"disc.cdt", 18 * 10 + 1, false},
        {"disc.cdt", 1048576, false},
        {"sub/disc.cdt", 18 * 10, true},
        {"..\\disc.cdt", 18 * 10, true},
        {"missing.cdt", 18 * 10, false},
    };
    for (const Case& c : cases) {
        MakeBinCue("disc", {{"MODE1/2352", 2352, 300}}, std::string("CDTEXTFILE \"") + c.named + "\"\n");
        std::string packs(size_t(c.size), '\0');
        for (size_t i = 0; i < packs.size(); ++i)
            packs[i] = char(i * 13 + 1);
        // The file is written as disc.cdt whatever the sheet calls it. The two names with folders
        // therefore match by base name alone, and missing.cdt finds nothing although a good file
        // lies there.
        WriteFile("disc.cdt", packs);
        CBinCueDisc disc;
        ASSERT_EQ(Choose(disc, "disc.cue"), noErr) << c.named << " " << c.size;
        // GetCDTextPackData is given no buffer length, so the buffer has to be as large as the
        // limit the class declares.
        std::vector<char> buffer(size_t(CCueInfo::kCDTextLengthLimit), '\0');
        long size = disc.GetCDTextPackData(buffer.data());
        if (!c.kept) {
            EXPECT_EQ(size, 0) << c.named << " " << c.size;
            EXPECT_TRUE(disc.GetCDTextFileName().IsEmpty());
            continue;
        }
        // The size includes the optional header: 184 bytes for the second case, returned unchanged
        // from the file.
        ASSERT_EQ(size, c.size) << c.named;
        EXPECT_EQ(std::string(buffer.data(), size_t(size)), packs) << c.named;
        EXPECT_EQ(Utf8(disc.GetCDTextFileName()), "disc.cdt");
        TCFString name, info;
        disc.GetDataDescription(name, info, nullptr);
        EXPECT_EQ(Utf8(name), Utf8(disc.GetCueInfo().GetDescription()) + "/disc.cdt");
        // After the reset the same call reports 0 bytes, as it does for a disc that never had the
        // file.
        disc.ResetCDTextBuffer();
        EXPECT_EQ(disc.GetCDTextPackData(buffer.data()), 0);
    }
}

} // namespace
