// The question after a disc is written: the answers given without a window,
// verification that starts itself when the user is away, the mount button
// in simulation, the completion sound in the background, and the hand-down
// through which a written disc asks it.
#include "tests/ui/WriteSheetFixture.h"

#include "src/disc/CDisc.h"
#include "src/foundation/core/LException.h"
#include "src/ui/writesheets/CDiscWrittenDLOG.h"

namespace {

using namespace writesheets;

class WriteSheetDone : public WriteSheetTest {};

TEST_F(WriteSheetDone, WithoutVerificationOnlyKindThreeAsks) {
    struct Case {
        long kind;
        long answer;
    } cases[] = {{1, CDiscWrittenDLOG::kAnswerMount}, {2, CDiscWrittenDLOG::kAnswerDone}};
    for (const Case& c : cases) {
        EXPECT_EQ(CDiscWrittenDLOG::RunDialog(c.kind, TCFString("Disc written."), false), c.answer) << c.kind;
        EXPECT_EQ(fApplication->passes, 0) << "no window ran for kind " << c.kind;
    }
}

TEST_F(WriteSheetDone, TheUsersButtonsGiveTheirAnswers) {
    ParentWindow();
    struct Case {
        OSType button;
        long answer;
    } cases[] = {{'dVer', CDiscWrittenDLOG::kAnswerVerify},
                 {'dMnt', CDiscWrittenDLOG::kAnswerMount},
                 {'ok  ', CDiscWrittenDLOG::kAnswerDone}};
    for (const Case& c : cases) {
        fApplication->steps.push_back([&] {
            SheetView(c.button).SimulateClick(0);
            return true;
        });
        EXPECT_EQ(CDiscWrittenDLOG::RunDialog(3, TCFString("Disc written."), true), c.answer);
    }
}

TEST_F(WriteSheetDone, AnAbsentUserHasTheDiscVerified600TicksAfterTheFirstPass) {
    ParentWindow();
    CRecorder::SetSimulationMode(1);
    bool mountActive = true;
    fApplication->steps.push_back([&] {
        mountActive = SheetView('dMnt').IsActive();
        return true;
    });
    UInt32 start = TickCount();
    long answer = CDiscWrittenDLOG::RunDialog(2, TCFString("Disc written."), true);
    EXPECT_EQ(answer, CDiscWrittenDLOG::kAnswerVerify);
    EXPECT_GE(TickCount() - start, CDiscWrittenDLOG::kVerifyDelayTicks);
    EXPECT_LE(TickCount() - start, CDiscWrittenDLOG::kVerifyDelayTicks + 3 * 60);
    EXPECT_FALSE(mountActive) << "no mount in simulation";
    EXPECT_EQ(fAlerts.beeps, 1) << "the completion sound, once";
}

// A script's write has nobody to ask: verification when it can be had,
// else done.
TEST_F(WriteSheetDone, WithInteractionRefusedTheAnswerComesWithoutAWindow) {
    SetInteractionPolicy(nullptr);
    EXPECT_EQ(CDiscWrittenDLOG::RunDialog(3, TCFString("Disc written."), true),
              CDiscWrittenDLOG::kAnswerVerify);
    EXPECT_EQ(CDiscWrittenDLOG::RunDialog(3, TCFString("Disc written."), false),
              CDiscWrittenDLOG::kAnswerDone);
    EXPECT_EQ(fApplication->passes, 0);
}

TEST_F(WriteSheetDone, InTheBackgroundTheSoundPlaysOnceBeforeAnUnansweredAttentionRequest) {
    SetApplicationInFront(false);
    EXPECT_EQ(CDiscWrittenDLOG::RunDialog(3, TCFString("Disc written."), true),
              CDiscWrittenDLOG::kAnswerVerify);
    EXPECT_EQ(fAlerts.beeps, 1);
    EXPECT_EQ(fApplication->passes, 0);
}

// The disc model lies below the user interface: it asks through what was
// handed down, and refuses without it.
TEST_F(WriteSheetDone, TheDiscAsksThroughTheDialogHandedDown) {
    struct Disc : CDisc {
        Disc() : CDisc(0, 0, 0) {}
        CTrack* CreateNewDataTrack() override { return nullptr; }
        long Ask() { return DoDiscWrittenDLOG(1, TCFString("Disc written."), false); }
    } disc;
    CDisc::SetDiscWrittenDialog(nullptr);
    EXPECT_THROW(disc.Ask(), LException);
    CDisc::SetDiscWrittenDialog(&CDiscWrittenDLOG::RunDialog);
    EXPECT_EQ(disc.Ask(), CDiscWrittenDLOG::kAnswerMount);
    CDisc::SetDiscWrittenDialog(nullptr);
}

TEST_F(WriteSheetDone, TheSheetLooksAsItsGolden) {
    CRecorder::SetSimulationMode(1);
    CDiscWrittenDLOG dialog;
    dialog.IDiscWrittenDLOG(TCFString("The disc \"Photos\" was written."), true, false);
    ExpectGolden(dialog.GetNibDialog()->GetMacWindow(), "done-sheet.png");
}

} // namespace
