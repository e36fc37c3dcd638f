// The progress dialog: dialog 7200 with its text, bar, stop button and
// caption; stopping by the button, its confirmation or Command-period; the
// counter and the remaining time in the caption.
#include "tests/ui/ProgressFixture.h"

#include "src/foundation/core/Fail.h"
#include "src/framework/controls/CButton.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <memory>

namespace {

using namespace progress;

// "Stop verifying?": item 1 stops, item 2 goes on.
constexpr short kConfirmAlert = 520;

class ProgressDialog : public ProgressTest {
protected:
    CProgressDLOG* Open(short id, bool processEvents) {
        fDialog = std::make_unique<CProgressDLOG>();
        fDialog->IProgressDLOG(id, processEvents, true);
        return fDialog.get();
    }

    std::unique_ptr<CProgressDLOG> fDialog;
};

TEST_F(ProgressDialog, DialogZeroIs7200WithItsBarStopButtonAndHiddenCaption) {
    CProgressDLOG* dialog = Open(0, true);
    ASSERT_NE(dialog->GetBar(), nullptr);
    ASSERT_NE(dialog->GetStopButton(), nullptr);
    EXPECT_EQ(dialog->GetStopButton()->GetClickCmd(), CProgressDLOG::kStopCommand);
    ASSERT_NE(dialog->GetCaption(), nullptr);
    EXPECT_FALSE(dialog->GetCaption()->IsVisible());
}

TEST_F(ProgressDialog, ADialogWithoutABarFails) {
    constexpr short kNoBar = 7290;
    fResources->AddBytes('DLOG', kNoBar, ditl::DialogTemplate(Rect{0, 0, 100, 300}, 5, kNoBar, "Progress"));
    AddItems(kNoBar, {{Rect{10, 10, 30, 290}, ditl::kStatic, "Working"}});
    EXPECT_EQ(Raised([&] { Open(kNoBar, true); }), resNotFound);
}

TEST_F(ProgressDialog, TheStopButtonStopsAtTheNextCheckOnlyWhenConfirmed) {
    struct Case {
        SInt16 answer;
        OSStatus raised;
    } cases[] = {{2, 0}, {1, kSilentErr}};
    for (const Case& c : cases) {
        CProgressDLOG* dialog = Open(0, true);
        dialog->SetCancelConfirmationAlert(kConfirmAlert, 1);
        dialog->ShowProgressDLOG(false);
        dialog->SetTotalToDo(100);
        fUser.QueueAnswer(c.answer);
        dialog->GetStopButton()->SimulateClick();
        EXPECT_EQ(Raised([&] { dialog->UpdateProgress(1); }), c.raised) << "answer " << c.answer;
        EXPECT_EQ(fAlerts.shown.size(), 1u);
        fAlerts.shown.clear();
    }
}

TEST_F(ProgressDialog, WithoutEventsCommandPeriodStopsAtTheNextCheck) {
    CProgressDLOG* dialog = Open(0, false);
    dialog->ShowProgressDLOG(false);
    dialog->SetTotalToDo(100);
    Wait(3);
    dialog->UpdateProgress(1);
    PressCommandPeriod();
    Wait(3);
    EXPECT_EQ(Raised([&] { dialog->UpdateProgress(1); }), kSilentErr);
    EXPECT_TRUE(dialog->StopRequested()) << "the stop button acted too";
}

TEST_F(ProgressDialog, TheCaptionCountsByStepsAndShowsTheRemainingTime) {
    CProgressDLOG* dialog = Open(0, true);
    CCaption* caption = dialog->GetCaption();
    struct Step {
        long value;
        const char* shown;
    } steps[] = {{5, "0"}, {10, "10"}, {14, "10"}};
    dialog->StartCounting(0, 10);
    for (const Step& step : steps) {
        dialog->SetCounter(step.value);
        EXPECT_EQ(Plain(caption->GetDescriptor()), step.shown) << step.value;
    }
    dialog->StopCounting();
    EXPECT_EQ(Plain(caption->GetDescriptor()), "14") << "the last value shows before the caption goes";
    EXPECT_FALSE(caption->IsVisible());

    dialog->SetTotalToDo(500);
    dialog->SetTimer(4);
    EXPECT_EQ(Plain(caption->GetDescriptor()), "02:05");
    EXPECT_TRUE(caption->IsVisible());
    dialog->SetTimer(0);
    EXPECT_FALSE(caption->IsVisible());
}

} // namespace
