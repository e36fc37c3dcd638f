// A whole write from the main thread: pool, readers and writer thread to a
// recorder that keeps a disc image, the progress it shows, the question
// after the write, verification and how failures and cancels end.
#include "tests/pipeline/PipelineTestSupport.h"

#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/core/Fail.h"

#include <cstring>

namespace {

using namespace pipetest;

tWriteOptions Options(CProgressIndicator* pane, bool verify, bool interactive = false, long afterWriteOption = 1) {
    tWriteOptions options;
    std::memset(&options, 0, sizeof options);
    options.pane = pane;
    options.verify = verify;
    options.interactive = interactive;
    options.afterWriteOption = afterWriteOption;
    options.afterWriteResult = afterWriteOption == 2;
    return options;
}

class WriteTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        fRecorder.fFree = 400000;
        fPrefs.fCDSpeed = 16;
        fPrefs.fDVDSpeed = 4;
    }
    short Write(CDisc& disc, tWriteOptions& options) {
        short result = CDiscWriteThread::WriteDisc(&disc, options);
        EXPECT_TRUE(NoThreadLeft());
        EXPECT_EQ(CDiscChunks::cChunks, nullptr);
        return result;
    }
};

TEST_F(WriteTest, TheImageHoldsTheTrackAndVerificationComparesAllButItsLastSector) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 1000);
    RecordingPane pane;
    tWriteOptions options = Options(&pane, true);
    EXPECT_EQ(Write(disc, options), 0);
    EXPECT_EQ(fRecorder.Image(0, 1000), TrackBytes(1, 1000, 2048));
    EXPECT_EQ(fRecorder.SectorCount(), disc.CalcDiscSize(true, false) + 150);
    EXPECT_TRUE(fRecorder.fPreparedToVerify);
    EXPECT_EQ(fRecorder.ReadsOf(0), 1);
    EXPECT_EQ(fRecorder.ReadsOf(998), 1);
    EXPECT_EQ(fRecorder.ReadsOf(999), 0);
    EXPECT_TRUE(options.afterWriteResult); // verified: answer 3
    EXPECT_EQ(pane.fTotals, (std::vector<long>{disc.CalcDiscSize(true, false) + 150, 999}));
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_EQ(fRecorder.fBlockSize, 2048);
    EXPECT_FALSE(fRecorder.fLocked);
}

TEST_F(WriteTest, TheProgressTotalAndTheSpeedTimerFollowTheWriteMode) {
    struct Case {
        bool atOnce;
        bool dvd;
        bool driveless;
        long timer; // 0: none
    };
    for (const Case& c : {Case{true, false, false, 1200}, Case{false, false, false, 1200},
                          Case{true, true, false, 2800}, Case{true, false, true, 0}}) {
        fRecorder.fDiscAtOnce = c.atOnce;
        fRecorder.fDVD = c.dvd;
        fRecorder.SetDriveless(c.driveless);
        fRecorder.fSectors.clear();
        PipelineDisc disc;
        AddSyntheticTrack(disc, 400);
        RecordingPane pane;
        tWriteOptions options = Options(&pane, false);
        EXPECT_EQ(Write(disc, options), 0);
        long total = disc.CalcDiscSize(c.atOnce, false) + (c.atOnce ? 150 : 0);
        EXPECT_EQ(pane.fTotals, std::vector<long>{total}) << c.atOnce << c.dvd;
        EXPECT_EQ(pane.fTimers, c.timer ? std::vector<long>{c.timer} : std::vector<long>{});
        EXPECT_EQ(fRecorder.fWroteAtOnce, c.atOnce);
        EXPECT_EQ(pane.fProgress, fRecorder.SectorCount());
        EXPECT_EQ(fRecorder.Image(0, 400), TrackBytes(1, 400, 2048));
    }
}

TEST_F(WriteTest, AMismatchFailsAfterFiveReadsAnUnreadableBlockAfterTwo) {
    struct Case {
        bool driveless;
        long corrupt;
        long unreadable;
        const char* message;
    };
    // A drive-less recorder's image is compared like a disc.
    for (const Case& c : {Case{false, 500, -1000, "Byte 17 of block 500 differs"},
                          Case{true, 500, -1000, "Byte 17 of block 500 differs"},
                          Case{false, -1000, 300, "could not be read at block 300"}}) {
        fRecorder.SetDriveless(c.driveless);
        fRecorder.fCorruptBlock = c.corrupt;
        fRecorder.fCorruptOffset = 17;
        fRecorder.fUnreadableBlock = c.unreadable;
        fRecorder.fSectors.clear();
        fRecorder.fReads.clear();
        PipelineDisc disc;
        AddSyntheticTrack(disc, 1000);
        tWriteOptions options = Options(nullptr, true);
        EXPECT_EQ(Write(disc, options), -1) << c.message;
        EXPECT_TRUE(fAlerts.AnyTextContains(c.message)) << c.message;
        if (c.corrupt > 0) {
            EXPECT_EQ(fRecorder.ReadsOf(c.corrupt), 5);
        } else {
            EXPECT_EQ(fRecorder.ReadsOf(c.unreadable), 3); // twice with its run, once alone
        }
    }
}

TEST_F(WriteTest, TheTracksLastSectorIsNeverCompared) {
    fRecorder.fCorruptBlock = 999;
    PipelineDisc disc;
    AddSyntheticTrack(disc, 1000);
    tWriteOptions options = Options(nullptr, true);
    EXPECT_EQ(Write(disc, options), 0);
}

TEST_F(WriteTest, AFailingReaderEndsTheWriteWithItsError) {
    PipelineDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 1000);
    ContentOf(track)->fFailingSector = 0;
    tWriteOptions options = Options(nullptr, true);
    EXPECT_EQ(Write(disc, options), -36);
    EXPECT_TRUE(fAlerts.AnyTextContains("-36"));
    EXPECT_FALSE(fRecorder.fPreparedToVerify);
}

TEST_F(WriteTest, ARecorderFailureIsShownAndEndsTheWrite) {
    fRecorder.fResult = -5;
    PipelineDisc disc;
    AddSyntheticTrack(disc, 300);
    tWriteOptions options = Options(nullptr, true);
    EXPECT_EQ(Write(disc, options), -1);
    EXPECT_TRUE(fAlerts.AnyTextContains("-5"));
    EXPECT_FALSE(fRecorder.fPreparedToVerify);
}

TEST_F(WriteTest, ACancelEndsTheWriteQuietly) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 5000);
    RecordingPane pane;
    pane.fCancel = true;
    tWriteOptions options = Options(&pane, true);
    EXPECT_NE(Write(disc, options), 0);
    EXPECT_TRUE(fAlerts.Shown().empty());
    EXPECT_FALSE(fRecorder.fPreparedToVerify);
}

// Imports and encodes as a disc type does, noting what the write said.
class PreparingDisc : public PipelineDisc {
public:
    void ImportMedia(CProgressIndicator*) override { fImporting = CDiscWriteThread::IsImporting(); }
    void EncodeAndBuild(CProgressIndicator*) override { fEncoding = CDiscWriteThread::IsEncoding(); }
    bool fImporting = false;
    bool fEncoding = false;
};

TEST_F(WriteTest, AFailedPreparationRestoresTheFlagsAndTheAllocationMode) {
    PreparingDisc disc; // no tracks: no pool can be sized for it
    tWriteOptions options = Options(nullptr, false);
    try {
        CDiscWriteThread::WriteDisc(&disc, options);
        ADD_FAILURE() << "the write went on";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -50);
    }
    EXPECT_TRUE(disc.fImporting);
    EXPECT_TRUE(disc.fEncoding);
    EXPECT_FALSE(CDiscWriteThread::IsImporting());
    EXPECT_FALSE(CDiscWriteThread::IsEncoding());
    EXPECT_FALSE(fApplication.MayFail());
    EXPECT_EQ(CDiscChunks::cChunks, nullptr);
    EXPECT_EQ(fRecorder.fWrites, 0);
}

TEST_F(WriteTest, WithoutAUserTheAnswerAfterTheWriteFollowsTheOptions) {
    struct Case {
        bool verify;
        bool canRead;
        long afterWriteOption;
        bool verified;
        bool answeredThree;
    };
    for (const Case& c : {Case{true, true, 1, true, true}, Case{false, true, 2, false, true},
                          Case{false, true, 1, false, false}, Case{true, false, 1, false, false},
                          Case{true, false, 2, false, true}}) {
        fRecorder.SetCanRead(c.canRead);
        fRecorder.fPreparedToVerify = false;
        fRecorder.fSectors.clear();
        PipelineDisc disc;
        AddSyntheticTrack(disc, 300);
        tWriteOptions options = Options(nullptr, c.verify, false, c.afterWriteOption);
        EXPECT_EQ(Write(disc, options), 0);
        EXPECT_EQ(fRecorder.fPreparedToVerify, c.verified) << c.verify << c.canRead << c.afterWriteOption;
        EXPECT_EQ(bool(options.afterWriteResult), c.answeredThree);
    }
}

TEST_F(WriteTest, TheDialogOffersVerificationAndThenTellsTheOutcome) {
    PipelineDisc disc;
    AddSyntheticTrack(disc, 1000);
    disc.fDialogAnswers = {1, 3};
    tWriteOptions options = Options(nullptr, true, true, 1);
    EXPECT_EQ(Write(disc, options), 0);
    ASSERT_EQ(disc.fDialogOffers, (std::vector<bool>{true, false}));
    EXPECT_EQ(disc.fDialogMessages[1].CompareTo(TCFString(219, 3), 0), 0);
    EXPECT_TRUE(options.afterWriteResult);
}

// Asks to stop verifying as soon as it offers it.
class StoppingDisc : public PipelineDisc {
public:
    long DoDiscWrittenDLOG(long option, const TCFString& message, bool offer) override {
        if (offer) DoCancelVerification();
        return PipelineDisc::DoDiscWrittenDLOG(option, message, offer);
    }
};

TEST_F(WriteTest, AVerificationStoppedByTheUserSaysSo) {
    StoppingDisc disc;
    AddSyntheticTrack(disc, 1000);
    disc.fDialogAnswers = {1, 2};
    fUser.QueueAnswer(1); // alert 520: stop
    tWriteOptions options = Options(nullptr, true, true, 1);
    EXPECT_EQ(Write(disc, options), 0);
    EXPECT_TRUE(fAlerts.Showed(520));
    ASSERT_EQ(disc.fDialogMessages.size(), 2u);
    EXPECT_EQ(disc.fDialogMessages[1].CompareTo(TCFString(219, 4), 0), 0);
    EXPECT_EQ(fRecorder.ReadsOf(60), 0); // stopped after the first chunk
}

// Notes the sleep time of every pass of the event loop and whether the RAM
// cache was filling.
class SleepRecordingApplication : public CApplication {
public:
    void Process1Event() override {
        passes.emplace_back(UCacheSupport::IsCaching(), gSleepTime);
        CApplication::Process1Event();
    }
    std::vector<std::pair<bool, long>> passes;
};

TEST_F(WriteTest, TheMainThreadDoesNotSleepWhileTheCacheFills) {
    SleepRecordingApplication application;
    PipelineDisc disc;
    CTrack* track = AddSyntheticTrack(disc, 1500);
    ContentOf(track)->fDelay = 10; // the cache takes longer to fill than a pass sleeps
    tWriteOptions options = Options(nullptr, false);
    EXPECT_EQ(Write(disc, options), 0);
    bool sleptWhileCaching = false, awakeWhileCaching = false, sleptAfter = false;
    for (auto [caching, sleep] : application.passes) {
        EXPECT_TRUE(sleep == 0 || sleep == 1);
        if (caching && sleep == 0) awakeWhileCaching = true;
        if (caching && sleep == 1) sleptWhileCaching = true;
        if (!caching && sleep == 1) sleptAfter = true;
    }
    EXPECT_TRUE(awakeWhileCaching);
    EXPECT_TRUE(sleptAfter);
    (void)sleptWhileCaching; // possible only at the moment the cache is full
}

} // namespace
