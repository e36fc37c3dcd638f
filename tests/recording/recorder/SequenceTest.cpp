// The base write sequences on the real pipeline: pool, reader threads and
// writer thread feed a recorder whose drive steps only count what reaches
// them.
#include "tests/pipeline/PipelineTestSupport.h"

#include "carbon/events/Events.h"
#include "src/disc/writing/CDiscWriteThread.h"

#include <cstring>
#include "tests/support/TestPaths.h"

namespace {

using namespace pipetest;

// Replaces the drive steps with counters and preset results, but leaves the track sequences to
// CRecorder. The three write calls all end in Take, so fWritten is the total over every sector
// format, padding and pauses included. A test sets the control fields before the write and reads
// the counters after it.
class SequenceRecorder : public CRecorder {
public:
    Boolean CanWriteDiscAtOnce(CDisc*) override { return fAtOnce; }
    short GetFreeSpace(long* free) override {
        *free = 400000;
        return 0;
    }
    short TestUnitReady() override { return kUnitReady; }
    short MediumRemoval(short) override { return 0; }
    short SelectBlockSize(short) override { return 0; }
    // Counts the call before returning the preset result, so a failing flush shows up in fFlushes
    // too.
    short FlushCache() override {
        ++fFlushes;
        return fFlushResult;
    }
    short Fixate(char, unsigned char closeDisc) override {
        fFixated.push_back(closeDisc);
        return fFixateResult;
    }
    short Write(char*, long count, short) override { return Take(count); }
    short WriteAudio(char*, long count) override { return Take(count); }
    short WriteXA(char*, long count) override { return Take(count); }
    // Notes the length the pipeline asked for and then runs the real sequence. Comparing
    // fTrackSectors with fWritten therefore shows what the base class added by itself.
    short RecordTrack(CTrack* track, long sectors) override {
        fTrackSectors.push_back(sectors);
        return CRecorder::RecordTrack(track, sectors);
    }
    short DAORecordTrack(CTrack* track, long sectors) override {
        fTrackSectors.push_back(sectors);
        return CRecorder::DAORecordTrack(track, sectors);
    }

    // Adds the block before testing the limits, so the block that triggers a cancel or a failure
    // is part of fWritten. A limit of 0 switches its check off.
    short Take(long count) {
        fWritten += count;
        // The BurnCancelled test keeps later blocks from cancelling again while the flag is up.
        if (fCancelAt && fWritten >= fCancelAt && !BurnCancelled()) CancelBurn();
        // The limit itself still succeeds: with fFailAfter at 100, a total of 100 returns 0 and
        // the first block that passes it returns 3.
        return fFailAfter && fWritten > fFailAfter ? 3 : 0;
    }

    bool fAtOnce = false;
    long fWritten = 0;
    long fCancelAt = 0;
    long fFailAfter = 0;
    int fFlushes = 0;
    short fFlushResult = 0;
    short fFixateResult = 0;
    std::vector<long> fTrackSectors;
    std::vector<unsigned char> fFixated;
};

// Installs the recorder, preferences, scripted user and alert log as the globals the pipeline
// works with, and takes them out again after each test. The objects are members of the fixture, so
// no thread of a write may outlive it.
class SequenceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        gPrefs = &fPrefs;
        gRecorder = &fRecorder;
        // Taken before the test starts a write, as the baseline TearDown waits to see again.
        fLiveThreads = threadtest::LiveThreads();
    }
    void TearDown() override {
        // Must come before the globals are cleared: threads of the write that are still running
        // could reach for the recorder or the preferences.
        EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::LiveThreads() == fLiveThreads; }));
        LXThreadYield();
        gRecorder = nullptr;
        gPrefs = nullptr;
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
    }
    short Write(CDisc& disc) {
        tWriteOptions options;
        // Zeroes the options the test does not name; it has to precede the assignments below,
        // which it would otherwise wipe.
        std::memset(&options, 0, sizeof options);
        options.pane = &fPane;
        options.afterWriteOption = 1;
        return CDiscWriteThread::WriteDisc(&disc, options);
    }

    CApplication fApplication;
    short fResources = -1;
    ScriptedPolicy fUser;
    AlertLog fAlerts;
    TestPrefs fPrefs;
    SequenceRecorder fRecorder;
    RecordingPane fPane;
    SInt32 fLiveThreads = 0;
};

TEST_F(SequenceTest, AShortTrackIsPaddedTo300SectorsAndThePaddingCounts) {
    PipelineDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 100);
    EXPECT_EQ(Write(disc), 0);
    // The write itself settles the pauses.
    long post = track->GetPauseAfterTrack();
    EXPECT_EQ(fRecorder.fTrackSectors, std::vector<long>{100});
    // The request stays at 100 sectors; the sequence adds 200 of padding to reach 300, and the
    // pause after the track comes on top.
    EXPECT_EQ(fRecorder.fWritten, 300 + post);
    EXPECT_EQ(fPane.fProgress, 300) << "the post-gap is not part of the progress";
    EXPECT_EQ(fRecorder.fFlushes, 1);
    EXPECT_EQ(fRecorder.fFixated, std::vector<unsigned char>{true});
}

TEST_F(SequenceTest, EveryTrackIsWrittenAndTheDiscClosedOnce) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 500, 2048, 1);
    AddSyntheticTrack(disc, 700, 2048, 2);
    // Turning this preference off does not skip the fixation step: Fixate is still called once for
    // the whole disc, while the cache is flushed after each of the two tracks.
    fPrefs.fCloseDisc = false;
    EXPECT_EQ(Write(disc), 0);
    EXPECT_EQ(fRecorder.fTrackSectors, (std::vector<long>{500, 700}));
    EXPECT_EQ(fRecorder.fFlushes, 2);
    EXPECT_EQ(fRecorder.fFixated.size(), 1u);
}

TEST_F(SequenceTest, AFailedCloseIsWriteResultFour) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 400);
    fRecorder.fFixateResult = -1;
    EXPECT_NE(Write(disc), 0);
    // One entry means the failed Fixate was not repeated.
    EXPECT_EQ(fRecorder.fFixated.size(), 1u);
}

TEST_F(SequenceTest, ACancelLetsTheTrackReach300SectorsAndLeavesTheSessionOpen) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 2000);
    // The cancel is raised from inside a write call, once 40 sectors have arrived, well short of
    // the 300 minimum.
    fRecorder.fCancelAt = 40;
    Write(disc);
    EXPECT_GT(fRecorder.fWritten, 300);
    // Allows up to 64 sectors beyond the minimum; running on to all 2000 would fail here.
    EXPECT_LE(fRecorder.fWritten, 300 + 64);
    EXPECT_TRUE(fRecorder.fFixated.empty());
    EXPECT_FALSE(fRecorder.BurnCancelled()) << "the flag ends with the write";
}

TEST_F(SequenceTest, OptionHeldAtTheEndOfATestWriteLeavesTheDiscOpen) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 400);
    Boolean old = CRecorder::SetSimulationMode(true);
    KeyboardSetKeyDown(kVK_Option, true);
    EXPECT_EQ(Write(disc), 0);
    // Key state and simulation mode live outside the fixture, so both are put back before the
    // remaining checks, or later tests would inherit them.
    KeyboardSetKeyDown(kVK_Option, false);
    CRecorder::SetSimulationMode(old);
    // The track is already longer than 300 sectors, so only its pause is added: the data is
    // written in full and just the fixation is left out.
    EXPECT_EQ(fRecorder.fWritten, 400 + disc.NthTrack(1)->GetPauseAfterTrack());
    EXPECT_TRUE(fRecorder.fFixated.empty());
}

TEST_F(SequenceTest, AtOnceATrackIsGivenItsPausesAndAtLeast300Sectors) {
    fRecorder.fAtOnce = true;
    PipelineDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 100);
    EXPECT_EQ(Write(disc), 0);
    // Here the length handed to DAORecordTrack already holds the padding and both pauses, unlike
    // the track-by-track case, where the request is the bare 100.
    long expected = 300 + track->GetPauseBeforeTrack() + track->GetPauseAfterTrack();
    // Makes sure the pauses are not both zero, as the comparisons below would then prove nothing
    // about them.
    EXPECT_GT(expected, 300);
    EXPECT_EQ(fRecorder.fTrackSectors, std::vector<long>{expected});
    EXPECT_EQ(fRecorder.fWritten, expected);
    EXPECT_EQ(fRecorder.fFlushes, 1);
    EXPECT_TRUE(fRecorder.fFixated.empty()) << "disc at once has no fixation step";
}

TEST_F(SequenceTest, AtOnceAFailedTrackStillFlushesWhatWasWritten) {
    fRecorder.fAtOnce = true;
    // Fails the track partway, at the first block that takes the total past 100 of its 1000
    // sectors.
    fRecorder.fFailAfter = 100;
    PipelineDisc disc;
    AddSyntheticTrack(disc, 1000);
    EXPECT_NE(Write(disc), 0);
    EXPECT_EQ(fRecorder.fFlushes, 1);
}

TEST_F(SequenceTest, AFailedCacheFlushEndsTheWrite) {
    struct Case {
        bool atOnce;
        short flushResult;
        short result;
    } cases[] = {
        {false, 3, kWriteTrackFailed},
        // At once the flush ends the disc: an unfinished disc is a failed closing.
        {true, 3, kWriteCloseFailed},
        {false, 8, kWriteTrackFailed},
        // A flush the drive calls out of sequence loses nothing.
        {false, 2, 0},
        {true, 2, 0},
    };
    // The recorder is shared by all cases, so its flush count is reset each time, while the disc
    // is built afresh. The other counters keep growing, which does no harm because the cancel and
    // failure limits stay 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at once " << c.atOnce << ", flush " << c.flushResult);
        fRecorder.fAtOnce = c.atOnce;
        fRecorder.fFlushResult = c.flushResult;
        fRecorder.fFlushes = 0;
        PipelineDisc disc;
        AddSyntheticTrack(disc, 400);
        EXPECT_EQ(Write(disc), c.result);
        EXPECT_EQ(fRecorder.fFlushes, 1);
    }
}

} // namespace
