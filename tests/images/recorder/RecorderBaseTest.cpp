// The fixed answers of the recorders without a drive, the image size a disc
// asks for, and reading a disc through the current recorder.
#include "tests/images/recorder/RecorderTestSupport.h"

#include "src/images/readers/CCDReader.h"
#include "src/images/CDemoRecorder.h"
#include "support/FailureCode.h"

namespace {

using namespace rectest;

// Adds nothing of its own, so the answers tested below are those of CDemoRecorder.
class DrivelessRecorder : public CDemoRecorder {};

std::string Text(const TCFString& text) {
    char buffer[256];
    // One byte of the buffer is held back for the end of the string. The text is copied into the
    // result before the buffer goes away.
    return text.UTF8(sizeof buffer - 1, buffer);
}

class RecorderBaseTest : public RecorderTest {};

TEST_F(RecorderBaseTest, ARecorderWithoutADriveAnswersAtOnce) {
    DrivelessRecorder demo;
    CImageFileRecorder image;
    struct Row {
        const char* name;
        CRecorder& recorder;
        long freeBlocks;
        const char* barcode;
        // The two recorders differ in these columns; the answers written out in the loop are the
        // same for both.
        bool canRead, writesPostGap;
    } rows[] = {{"Recorder without a drive", demo, 333210, "111122223333", true, false},
                {"Disc Image File", image, 0x3FFFFFFF, "", false, true}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRecorder& r = row.recorder;
        EXPECT_EQ(Text(r.GetName()), row.name);
        EXPECT_TRUE(r.IsDriveless());
        long free = 0;
        EXPECT_EQ(r.GetFreeSpace(&free), 0);
        EXPECT_EQ(free, row.freeBlocks);
        EXPECT_EQ(r.ReadBarcode(), 0);
        unsigned char barcode[16] = {};
        r.GetBarcode(barcode);
        // The barcode is a Pascal string with its length in byte 0, so the image recorder's empty
        // one passes as a length of 0.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(barcode + 1), barcode[0]), row.barcode);
        EXPECT_EQ(r.CanRead(), row.canRead);
        EXPECT_EQ(r.WritesPostGap(), row.writesPostGap);
        EXPECT_TRUE(r.HasSimulationMode());
        EXPECT_TRUE(r.CanAudioIndexing());
        EXPECT_FALSE(r.WritesWrongAudioFormat());
        EXPECT_EQ(r.GetMinBlocksPerWriteCmd(), 64);
        EXPECT_EQ(r.GetTrackOverhead(), 0);
        EXPECT_TRUE(r.HasTray());
        EXPECT_EQ(r.TestUnitReady(), 0);
        EXPECT_EQ(r.ReadTrackInfo(nullptr, 1, 4), 2);
        // The first byte is not zero beforehand, so the check proves that the call cleared it.
        unsigned char firmware[8] = {9};
        EXPECT_EQ(r.GetFirmware(firmware), 0);
        EXPECT_EQ(firmware[0], 0);
        TCFString name, text;
        r.GetDescription(name, text);
        EXPECT_FALSE(Text(text).empty());
    }
    // The demo recorder takes a null buffer, and the same call returns 2 once the burn has been
    // cancelled.
    EXPECT_EQ(demo.Write(nullptr, 10, 2048), 0);
    demo.CancelBurn();
    EXPECT_EQ(demo.Write(nullptr, 10, 2048), 2);
}

TEST_F(RecorderBaseTest, TheImageRecorderStandsInForOneWriteOnly) {
    EXPECT_EQ(gRecorder, &fRecorder);
    {
        CImageFileRecorder image;
        EXPECT_EQ(gRecorder, &image);
    }
    EXPECT_EQ(gRecorder, &fRecorder);
    // Another recorder chosen meanwhile stays chosen.
    FakeRecorder other;
    {
        CImageFileRecorder image;
        // The destructor may put the old recorder back only while gRecorder is still the image
        // recorder itself. Here it is not, so the choice must be left alone.
        gRecorder = &other;
    }
    EXPECT_EQ(gRecorder, &other);
    // The local recorder is about to be destroyed, so the global must not go on pointing to it.
    gRecorder = &fRecorder;
}

TEST_F(RecorderBaseTest, TheImageHoldsTheTracksOfTheFirstTracksKind) {
    struct Case {
        const char* what;
        std::vector<std::pair<long, bool>> tracks; // sectors, audio
        // A short track counts as 300 blocks. A second data track adds its own blocks and the 150
        // of its pause, 1650 in all, while audio behind a data track adds nothing.
        long blocks;
    } cases[] = {{"one short data track", {{10, false}}, 300},
                 {"two data tracks", {{1000, false}, {500, false}}, 1000 + 500 + 150},
                 {"data, then audio", {{1000, false}, {2000, true}}, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PipelineDisc disc;
        for (auto& [sectors, audio] : c.tracks) {
            if (audio)
                disc.AddAudio(sectors, 150);
            else
                disc.AddData(sectors, 150);
        }
        // The pauses between the tracks enter into the size, so they are settled before it is
        // asked for.
        disc.AdjustTrackPauses(false);
        CImageFileRecorder recorder;
        EXPECT_EQ(recorder.GetImageFileSize(&disc), Int64(c.blocks) * Int64(2048));
    }
}

TEST_F(RecorderBaseTest, TheDriveIsReadThroughTheCurrentRecorder) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 10, 2048);
    // The fake drive gets the same ten sectors, one string each, so that a read can be compared
    // with the track's bytes.
    for (long s = 0; s < 10; ++s)
        fRecorder.fSectors.push_back(TrackBytes(1, 10, 2048).substr(size_t(s) * 2048, 2048));
    CCDReader reader(true, 2048);
    EXPECT_EQ(fRecorder.fBlockSize, 2048);
    std::string blocks(3 * 2048, '\0');
    // Starts at block 2 rather than 0, so a reader that ignored the start would return the wrong
    // bytes: the expected ones are the 6144 from offset 4096.
    reader.ReadBlocks(2, 3, blocks.data());
    EXPECT_TRUE(blocks == TrackBytes(1, 10, 2048).substr(2 * 2048, 3 * 2048));
    // This reader refuses 2352 by throwing paramErr but accepts 2056.
    EXPECT_EQ(CodeOf([&] { reader.SetBlocksize(2352); }), paramErr);
    reader.SetBlocksize(2056);
    EXPECT_EQ(reader.GetPreferredBlocksize(), 2056);
    // The drive holds ten sectors, so block 20 lies beyond the end and the failed read must
    // surface as a thrown code.
    EXPECT_EQ(CodeOf([&] { reader.ReadBlock(20, blocks.data()); }), ioErr);
}

} // namespace
