// Track-at-once branches of the MMC recorder on the emulated drive that the
// folder writes do not reach: the 2056-byte sectors a drive will not keep as
// such, a rewritable disc closed for good, and long operations that never end.
#include "tests/contents/ContentsTestSupport.h"
#include "tests/support/EmulatedCDRecorder.h"

#include "src/disc/writing/CDiscWriteThread.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/mmc/UMMC.h"

#include <fstream>

namespace {

using namespace contentstest;

class TrackAtOnceBranchesTest : public ContentsTest {
protected:
    void SetUp() override {
        ContentsTest::SetUp();
        // The drive's fastest speed: closing the session takes the drive
        // time in proportion.
        fTypedPrefs.fCDSpeed = 40;
    }

    void TearDown() override {
        fRecorder.Stop();
        ContentsTest::TearDown();
    }
    EmulatedCDRecorder fRecorder;
};

TEST_F(TrackAtOnceBranchesTest, SubheaderSectorsADriveReadsBackAs13GoAs2332ByteBlocks) {
    CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDR, Path("medium"));
    ASSERT_NE(drive, nullptr);
    fRecorder.Sim().GetState().capabilities.subheaderBlocksAs13 = true;
    pipetest::PipelineDisc disc;
    CTrack* track = pipetest::AddSyntheticTrack(disc, 300, 2056);
    StAcquireDevice held(drive->GetDeviceRef(), true);
    ASSERT_EQ(drive->SetupTrack(track), 0);
    EXPECT_EQ(drive->GetSavedWritePage().DataBlockType(), 13);
    std::string sectors = pipetest::TrackBytes(1, 4, 2056);
    ASSERT_EQ(drive->Write(sectors.data(), 4, 2056), 0);

    // Each 2332-byte block holds a sector's 2056 bytes, then zeros.
    std::ifstream medium(Path("medium"), std::ios::binary);
    for (long s = 0; s < 4; ++s) {
        std::string block(2332, '\x7F');
        medium.seekg(s * 2352);
        medium.read(block.data(), 2332);
        EXPECT_EQ(block.substr(0, 2056), sectors.substr(size_t(s) * 2056, 2056)) << s;
        EXPECT_EQ(block.substr(2056), std::string(2332 - 2056, '\0')) << s;
    }
}

TEST_F(TrackAtOnceBranchesTest, AClosedRewritableDiscIsSentMultiSessionOne) {
    struct Case {
        MmcSimMedium medium;
        bool close;
        int multiSession;
    } cases[] = {
        {MmcSimMedium::CDRW, true, 1},
        {MmcSimMedium::CDR, true, 0},
        {MmcSimMedium::CDRW, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "medium " << int(c.medium) << " closed " << c.close);
        CMMCDrive* drive = fRecorder.Start(c.medium, Path("medium"));
        ASSERT_NE(drive, nullptr);
        pipetest::PipelineDisc disc;
        pipetest::AddSyntheticTrack(disc, 400, 2048);
        disc.SetForceCloseDisc(c.close);
        fTypedPrefs.fCloseDisc = c.close;
        disc.PrepareToWrite();
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            EXPECT_EQ(CDiscWriteThread::WriteDisc(&disc, options), 0);
        }
        EXPECT_TRUE(NoThreadLeft());
        disc.DoneWriting();
        EXPECT_EQ(drive->GetSavedWritePage().MultiSession(), c.multiSession);
        fRecorder.Stop();
        RunCommand("rm -f '" + Path("medium") + "'*");
    }
}

// A drive that answers every TEST UNIT READY with "operation in progress":
// a blank or close polled once a second gives up when its own deadline has
// passed on the clock, not before and not much after.
TEST_F(TrackAtOnceBranchesTest, APolledBlankOrCloseThatNeverEndsGivesUpAtItsDeadline) {
    struct Case {
        const char* what;
        long deadlineTicks;
    } cases[] = {
        {"blank", 2 * 60 * 60 * 60},
        {"close", 5 * 60 * 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualClock clock;
        SetCurrentClock(&clock);
        CMMCDrive* drive = fRecorder.Start(MmcSimMedium::CDRW, Path("medium"), &clock);
        ASSERT_NE(drive, nullptr);
        ASSERT_TRUE(drive->IsMMCATAPI());
        std::string error;
        ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("fail 0x00 sense 02/04/07", &error)) << error;
        // The blank disc has no session to close: the drive takes the close as started.
        ASSERT_TRUE(fRecorder.Sim().Faults().AddRule("fail 0x5B sense 02/04/07 times 1", &error)) << error;

        UInt32 started = TickCount();
        short result;
        {
            StAcquireDevice held(drive->GetDeviceRef(), true);
            result = std::string(c.what) == "blank" ? drive->Blank(1, 0) : drive->SendCloseSessionCommand();
        }
        long waited = long(TickCount() - started);
        EXPECT_EQ(result, UMMC::kTimedOutErr);
        // Up to ten seconds go first to waiting out the busy drive before the
        // command is sent.
        EXPECT_GE(waited, c.deadlineTicks);
        EXPECT_LE(waited, c.deadlineTicks + 15 * 60);
        fRecorder.Stop();
        SetCurrentClock(nullptr);
        RunCommand("rm -f '" + Path("medium") + "'*");
    }
}

} // namespace
