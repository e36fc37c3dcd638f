// The content of a bin image's data track: which track it takes, the size and
// number of sectors it hands on, and the sectors it reads.
#include "BinCueDiscFixture.h"

#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CDataBinCue.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/tracks/UTrackData.h"
#include "src/foundation/core/LException.h"

#include <cstdint>
#include <cstring>

namespace {

using namespace bincuetest;

void* TrackNumber(long track) { return reinterpret_cast<void*>(std::intptr_t(track)); }

class BinCueDataTest : public BinCueTest {
protected:
    // The content's sectors first .. first + want - 1 in a chunk of its own
    // sector size.
    OSErr Read(CDataBinCue& content, long first, long want, short size, std::string& out) {
        CChunk chunk;
        EXPECT_TRUE(chunk.Allocate(want, 0));
        chunk.ExpectSectors(first, want, first + want);
        chunk.SetSectorSize(size);
        try {
            content.ReadChunk(&chunk);
        } catch (const LException& e) {
            return OSErr(e.GetErrorCode());
        }
        EXPECT_EQ(chunk.Filled(), want);
        out.assign(chunk.Sectors(), size_t(want * size));
        return noErr;
    }
};

TEST_F(BinCueDataTest, SectorSizeFollowsTheTrackMode) {
    struct Case {
        ImageTrack track;
        short expected;
    } cases[] = {
        {{"MODE1/2352", 2352, 300}, 2048},
        {{"MODE2/2352", 2352, 300}, 2352},
        {{"MODE1/2048", 2048, 300}, 2048},
    };
    for (const Case& c : cases) {
        MakeBinCue("disc", {c.track});
        CDataBinCue content;
        TFSSpec image = Spec("disc.bin");
        ASSERT_EQ(content.UseFSSpec(&image, TrackNumber(1)), noErr) << c.track.mode;
        EXPECT_EQ(content.GetSectorSize(), c.expected) << c.track.mode;
        EXPECT_TRUE(content.RequiresFSSpec(image));
        EXPECT_FALSE(content.RequiresFSSpec(Spec("disc.cue")));
    }
}

TEST_F(BinCueDataTest, TrackNumbersOutOfTheSheetTakeTrackOne) {
    std::vector<ImageTrack> tracks(5, ImageTrack{"MODE2/2352", 2352, 300});
    MakeBinCue("five", tracks);
    TFSSpec image = Spec("five.bin");
    for (long asked : {0L, 99L, -1L, 1L}) {
        CDataBinCue content;
        ASSERT_EQ(content.UseFSSpec(&image, TrackNumber(asked)), noErr);
        EXPECT_EQ(content.GetBinFile()->GetCurrentTrack(), 1) << asked;
    }
    CDataBinCue content;
    ASSERT_EQ(content.UseFSSpec(&image, TrackNumber(4)), noErr);
    EXPECT_EQ(content.GetBinFile()->GetCurrentTrack(), 4);
}

// The recorder's sectors between tracks written one at a time come off every
// track but the image's last, which keeps its count to the image's end.
// The 150 sectors before a following data track's start are that track's
// pregap, which the recorder makes itself; they and the recorder's overhead
// come off every track but the last, so that each track starts on the disc
// where it stood in the image: track t + 1 at the end of track t plus its
// pregap plus the overhead.
TEST_F(BinCueDataTest, EveryTrackButTheLastLosesTheNextTracksPregapAndTheRecordersTrackOverhead) {
    FakeRecorder recorder;
    recorder.fOverhead = 7;
    // Would write this disc at once; asked for no particular disc it counts
    // as writing track at once.
    recorder.fDiscAtOnce = true;
    gRecorder = &recorder;
    MakeBinCue("three", {{"MODE1/2352", 2352, 400}, {"MODE1/2352", 2352, 500}, {"MODE1/2352", 2352, 600}});
    TFSSpec image = Spec("three.bin");
    CCueInfo cue;
    ASSERT_EQ(cue.InitWithBinFile(image), noErr);
    long start = 0;
    for (long t = 1; t <= 3; ++t) {
        CDataBinCue content;
        ASSERT_EQ(content.UseFSSpec(&image, TrackNumber(t)), noErr);
        long expected = cue.GetNumSectors(short(t)) - (t < 3 ? 150 + 7 : 0);
        EXPECT_EQ(content.GetNumSectors(), expected) << "track " << t;
        BinTrackInfo info;
        ASSERT_EQ(cue.GetTrackInfo(short(t), info), noErr);
        EXPECT_EQ(start, info.index1) << "track " << t;
        start += content.GetNumSectors() + 7 + (t < 3 ? 150 : 0);
    }
    gRecorder = &fSessionRecorder;
}

// A Video CD image keeps the pregap of its second track as empty sectors
// between INDEX 00 and INDEX 01; written without any overhead (as into an
// image file), the first track ends where that gap begins.
TEST_F(BinCueDataTest, APregapKeptInTheImageUnderIndexZeroIsLeftToTheRecorder) {
    gRecorder = nullptr;
    std::string bin;
    for (long s = 0; s < 600; ++s)
        bin += std::string(2352, char(s < 323 ? 1 : s < 473 ? 0 : 2));
    WriteFile("vcd.bin", bin);
    WriteFile("vcd.cue", "FILE \"vcd.bin\" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n"
                         "  TRACK 02 MODE2/2352\n    INDEX 00 00:04:23\n    INDEX 01 00:06:23\n");
    TFSSpec image = Spec("vcd.bin");
    CDataBinCue first, second;
    ASSERT_EQ(first.UseFSSpec(&image, TrackNumber(1)), noErr);
    ASSERT_EQ(second.UseFSSpec(&image, TrackNumber(2)), noErr);
    EXPECT_EQ(first.GetNumSectors(), 323);
    EXPECT_EQ(second.GetNumSectors(), 600 - 473);
    EXPECT_EQ(second.GetTrackPause(), 150);
    gRecorder = &fSessionRecorder;
}

TEST_F(BinCueDataTest, AFileThatIsNoBinImageIsReportedAndLeavesTheContentAsItWas) {
    MakeBinCue("disc", {{"MODE1/2352", 2352, 300}});
    WriteFile("notes.txt", "not an image");
    CDataBinCue content;
    TFSSpec image = Spec("disc.bin");
    ASSERT_EQ(content.UseFSSpec(&image, nullptr), noErr);
    TFSSpec other = Spec("notes.txt");
    EXPECT_EQ(content.UseFSSpec(&other, nullptr), 1);
    EXPECT_TRUE(content.RequiresFSSpec(image));
    EXPECT_TRUE(fAlerts.AnyTextContains(Text(202, 1, TCFString(), TCFString("notes.txt"))));
}

TEST_F(BinCueDataTest, RawModeOneSectorsArriveAsTheirUserData) {
    MakeBinCue("disc", {{"MODE1/2352", 2352, 300}});
    CDataBinCue content;
    TFSSpec image = Spec("disc.bin");
    ASSERT_EQ(content.UseFSSpec(&image, nullptr), noErr);
    std::string sectors;
    ASSERT_EQ(Read(content, 100, 27, 2048, sectors), noErr);
    for (long s = 0; s < 27; ++s)
        for (long i : {0L, 1L, 1000L, 2047L})
            ASSERT_EQ(sectors[size_t(s * 2048 + i)], UserByte(1, 100 + s, i)) << s << " " << i;
}

TEST_F(BinCueDataTest, SectorsOfTheImagesOwnSizeArriveWhole) {
    MakeBinCue("disc", {{"MODE2/2352", 2352, 300}});
    CDataBinCue content;
    TFSSpec image = Spec("disc.bin");
    ASSERT_EQ(content.UseFSSpec(&image, nullptr), noErr);
    std::string sectors;
    ASSERT_EQ(Read(content, 10, 3, 2352, sectors), noErr);
    for (long s = 0; s < 3; ++s)
        for (long i : {0L, 2351L})
            EXPECT_EQ(sectors[size_t(s * 2352 + i)], UserByte(1, 10 + s, i));
}

TEST_F(BinCueDataTest, AChunkReachingPastTheTrackEndIsCompletedWithZeroSectors) {
    MakeBinCue("disc", {{"MODE1/2352", 2352, 300}});
    CDataBinCue content;
    TFSSpec image = Spec("disc.bin");
    ASSERT_EQ(content.UseFSSpec(&image, nullptr), noErr);
    std::string sectors;
    ASSERT_EQ(Read(content, 290, 20, 2048, sectors), noErr);
    EXPECT_EQ(sectors[9 * 2048 + 5], UserByte(1, 299, 5));
    EXPECT_EQ(sectors.substr(10 * 2048), std::string(10 * 2048, '\0'));
    ASSERT_EQ(Read(content, 400, 2, 2048, sectors), noErr);
    EXPECT_EQ(sectors, std::string(2 * 2048, '\0'));
}

TEST_F(BinCueDataTest, ConversionsOtherThanRawModeOneToUserDataFail) {
    struct Case {
        ImageTrack track;
        short asked;
    } cases[] = {
        {{"MODE2/2352", 2352, 300}, 2048},
        {{"MODE1/2048", 2048, 300}, 2352},
        {{"MODE2/2336", 2336, 300}, 2048},
    };
    for (const Case& c : cases) {
        MakeBinCue("disc", {c.track});
        CDataBinCue content;
        TFSSpec image = Spec("disc.bin");
        ASSERT_EQ(content.UseFSSpec(&image, nullptr), noErr) << c.track.mode;
        std::string sectors;
        EXPECT_EQ(Read(content, 0, 2, c.asked, sectors), paramErr) << c.track.mode;
    }
}

TEST_F(BinCueDataTest, PregapDataNeedsTheImageAndThePermission) {
    MakeBinCue("disc", {{"MODE1/2352", 2352, 300}, {"MODE1/2352", 2352, 300}});
    TFSSpec image = Spec("disc.bin");
    CCueInfo cue;
    ASSERT_EQ(cue.InitWithBinFile(image), noErr);
    CDataBinCue content;
    EXPECT_FALSE(content.HasPregapData());
    ASSERT_EQ(content.UseFSSpec(&image, TrackNumber(2)), noErr);
    EXPECT_EQ(bool(content.HasPregapData()), cue.HasPregapData(2));
    EXPECT_EQ(content.GetTrackPause(), cue.GetPregapSize(2));
    content.SetAllowPregapData(0);
    EXPECT_FALSE(content.HasPregapData());
}

TEST_F(BinCueDataTest, TheContentHasNoCodeSoItsDiscCannotBeSaved) {
    CDataBinCue content;
    try {
        UTrackData::GetTrackDataType(&content);
        ADD_FAILURE() << "a code was given";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

} // namespace
