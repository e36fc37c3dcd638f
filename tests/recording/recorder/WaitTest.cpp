// The waits for a disc and for a busy drive: they end only when the drive is
// ready (or, waiting for a busy drive, has no disc or fails) or when the user
// stops them; the user's stand-in here answers each turn of the dialog.
#include "RecorderTestSupport.h"

#include "carbon/windows/WindowServerNotifications.h"
#include "src/foundation/core/LException.h"

#include <functional>

namespace {

// Leaves the dialog up turn after turn, running the test's hands at each,
// and stops it after a limit so that a fault cannot hang the test.
class PatientUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        fTexts.push_back(alert.texts.empty() ? "" : alert.texts[0]);
        if (fHands) fHands(int(fTexts.size()));
        return fTexts.size() >= 100 ? alert.defaultItem : kAlertLeftToEvents;
    }
    std::vector<std::string> fTexts;
    std::function<void(int)> fHands;
};

class WaitTest : public RecorderTest {
protected:
    void SetUp() override {
        RecorderTest::SetUp();
        SetInteractionPolicy(&fUser);
    }
    void TearDown() override {
        SetInteractionPolicy(nullptr);
        RecorderTest::TearDown();
    }
    bool Shows(int turn, const char* part) const {
        return turn < int(fUser.fTexts.size()) && fUser.fTexts[size_t(turn)].find(part) != std::string::npos;
    }
    PatientUser fUser;
};

TEST_F(WaitTest, NobodyToAnswerEndsTheWaitAtOnce) {
    StartReadyDrive();
    SetInteractionPolicy(nullptr);
    EXPECT_EQ(fRecorder.WaitForDisc(), -1);
    EXPECT_EQ(fRecorder.WaitUntilReady(), -1);
}

TEST_F(WaitTest, ADiscPutInEndsTheWait) {
    StartReadyDrive();
    fDrive->PressTrayButton(); // out comes the disc
    fUser.fHands = [&](int turn) {
        if (turn == 3) fDrive->PressTrayButton();
    };
    EXPECT_EQ(fRecorder.WaitForDisc(), 0);
    ASSERT_GT(fUser.fTexts.size(), 3u);
    EXPECT_LT(fUser.fTexts.size(), 10u) << "a disc is ready a second after it went in";
    EXPECT_TRUE(Shows(0, "Insert a blank"));
}

TEST_F(WaitTest, ABusyDriveShowsTheBusyTextUntilItIsReady) {
    StartReadyDrive(MmcSimMedium::CDR, {"busy 0x00 times 3"});
    EXPECT_EQ(fRecorder.WaitForDisc(), 0);
    EXPECT_TRUE(Shows(0, "busy"));
    EXPECT_EQ(fUser.fTexts.size(), 3u);
}

TEST_F(WaitTest, TheEjectKeyEjectsADiscAndClosesAnEmptyTray) {
    StartReadyDrive();
    // The disc in the drive is not wanted: the user ejects it, presses the
    // key again with the tray empty, and puts another disc in.
    fUser.fHands = [&](int turn) {
        if (turn == 1 || turn == 2) CGSPostSystemDefinedEvent(kCGSEjectKeySubtype);
        if (turn == 4) fDrive->PressTrayButton();
    };
    EXPECT_EQ(fRecorder.WaitForDisc(), 0);
    std::vector<std::vector<UInt8>> log = TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), std::vector<UInt8>{0x1B, 0x00, 0x00, 0x00, 0x02, 0x00}),
              log.end())
        << "ejected";
    EXPECT_NE(std::find(log.begin(), log.end(), std::vector<UInt8>{0x1B, 0x00, 0x00, 0x00, 0x01, 0x00}),
              log.end())
        << "started again";
}

TEST_F(WaitTest, WaitingForABusyDriveOutlastsAChangedMedium) {
    StartReadyDrive(MmcSimMedium::CDR, {"fail 0x00 sense 6/28/00 times 5"});
    EXPECT_EQ(fRecorder.WaitUntilReady(), kUnitReady);
    EXPECT_EQ(fUser.fTexts.size(), 6u);
    EXPECT_TRUE(Shows(0, "busy"));
}

TEST_F(WaitTest, WaitingForABusyDriveEndsWhenItHasNoDisc) {
    StartReadyDrive();
    fDrive->PressTrayButton();
    fRecorder.Attach(fDevice, true);
    EXPECT_EQ(fRecorder.WaitUntilReady(), kUnitNoMedium);
    EXPECT_EQ(fUser.fTexts.size(), 1u);
}

TEST_F(WaitTest, AWaitDialogThatIsMissingIsAnError) {
    StartReadyDrive();
    fRecorder.fWaitDialogID = 999;
    EXPECT_THROW(fRecorder.WaitForDisc(), LException);
}

} // namespace
