// The progress dialog: dialog 7200 with its text, bar, stop button and
// caption; stopping by the button, its confirmation or Command-period; the
// counter and the remaining time in the caption.
#include "tests/ui/ProgressFixture.h"

#include "src/foundation/core/Fail.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/views/CFDraw.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <memory>

namespace {

using namespace progress;

// "Stop verifying?": item 1 stops, item 2 goes on.
constexpr short kConfirmAlert = 520;

// Holds the dialog of the running test. The tests that loop over cases call Open once per case, so
// no case inherits a pending stop, a total or an alert setting from the one before.
class ProgressDialog : public ProgressTest {
protected:
    // The new dialog replaces the old one in fDialog before IProgressDLOG runs, so a pointer from
    // an earlier Open is dead once this is called again. The fixture keeps ownership; callers only
    // borrow the pointer.
    CProgressDLOG* Open(short id, bool processEvents) {
        fDialog = std::make_unique<CProgressDLOG>();
        fDialog->IProgressDLOG(id, processEvents, true);
        return fDialog.get();
    }

    std::unique_ptr<CProgressDLOG> fDialog;
};

TEST_F(ProgressDialog, DialogZeroIs7200WithItsBarStopButtonAndHiddenCaption) {
    CProgressDLOG* dialog = Open(0, true);
    // ASSERT ends the test on a null, since the lines after it dereference the stop button and the
    // caption.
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
    // Open stores the dialog before it initialises it, so the failure leaves a partly set up
    // dialog in fDialog. It is destroyed with the fixture, which means the destructor has to cope
    // with a dialog that never got its bar.
    EXPECT_EQ(Raised([&] { Open(kNoBar, true); }), resNotFound);
}

TEST_F(ProgressDialog, TheStopButtonStopsAtTheNextCheckOnlyWhenConfirmed) {
    // Answer 2 goes on, so the update raises nothing and Raised gives 0; answer 1 stops, so the
    // same update raises kSilentErr.
    struct Case {
        SInt16 answer;
        OSStatus raised;
    } cases[] = {{2, 0}, {1, kSilentErr}};
    for (const Case& c : cases) {
        CProgressDLOG* dialog = Open(0, true);
        dialog->SetCancelConfirmationAlert(kConfirmAlert, 1);
        dialog->ShowProgressDLOG(false);
        dialog->SetTotalToDo(100);
        // The answer is queued before the click so that it is waiting whenever the alert comes up.
        fUser.QueueAnswer(c.answer);
        dialog->GetStopButton()->SimulateClick();
        EXPECT_EQ(Raised([&] { dialog->UpdateProgress(1); }), c.raised) << "answer " << c.answer;
        // The click and the update together ask once. The list is then emptied, or the second case
        // would count two alerts.
        EXPECT_EQ(fAlerts.shown.size(), 1u);
        fAlerts.shown.clear();
    }
}

TEST_F(ProgressDialog, WithoutEventsCommandPeriodStopsAtTheNextCheck) {
    CProgressDLOG* dialog = Open(0, false);
    dialog->ShowProgressDLOG(false);
    dialog->SetTotalToDo(100);
    Wait(3);
    // Not wrapped in Raised: with nothing pressed yet, this update has to pass without a stop.
    // Each Wait(3) moves the virtual clock by 50,000,001 ns, just over three ticks.
    dialog->UpdateProgress(1);
    PressCommandPeriod();
    Wait(3);
    EXPECT_EQ(Raised([&] { dialog->UpdateProgress(1); }), kSilentErr);
    EXPECT_TRUE(dialog->StopRequested()) << "the stop button acted too";
}

TEST_F(ProgressDialog, WithoutEventsCommandPeriodStopsOnlyWhenTheUserConfirms) {
    // The same two answers as for the stop button, here with event processing off and the keyboard
    // as the source: Command-period also has to ask, and only once.
    struct Case {
        SInt16 answer;
        OSStatus raised;
    } cases[] = {{2, noErr}, {1, kSilentErr}};
    for (const Case& c : cases) {
        CProgressDLOG* dialog = Open(0, false);
        dialog->SetCancelConfirmationAlert(kConfirmAlert, 1);
        dialog->ShowProgressDLOG(false);
        dialog->SetTotalToDo(100);
        fUser.QueueAnswer(c.answer);
        Wait(3);
        PressCommandPeriod();
        Wait(3);
        EXPECT_EQ(Raised([&] { dialog->UpdateProgress(1); }), c.raised) << "answer " << c.answer;
        EXPECT_EQ(fAlerts.shown.size(), 1u);
        fAlerts.shown.clear();
    }
}

TEST_F(ProgressDialog, TheCaptionCountsByStepsAndShowsTheRemainingTime) {
    CProgressDLOG* dialog = Open(0, true);
    CCaption* caption = dialog->GetCaption();
    // Counting starts at 0 in steps of 10. 5 has not reached the next step and leaves "0", 10
    // reaches it, and 14 keeps "10" because the following step is 20.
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

    // 500 units at 4 a second are 125 seconds, shown as 02:05. The time appears at SetTimer
    // itself, with no progress update in between, and a rate of 0 hides the caption again.
    dialog->SetTotalToDo(500);
    dialog->SetTimer(4);
    EXPECT_EQ(Plain(caption->GetDescriptor()), "02:05");
    EXPECT_TRUE(caption->IsVisible());
    dialog->SetTimer(0);
    EXPECT_FALSE(caption->IsVisible());
}

TEST_F(ProgressDialog, TheBarFillsByVisibleColumnsAndMovesWithoutATotal) {
    CProgressBar* bar = Open(0, true)->GetBar();
    ControlRef control = bar->GetControl()->GetMacControl();
    short width, height;
    bar->GetLengths(&width, &height);
    // The control's value is a column within the bar less 2 pixels: at a width of 202, half done
    // would be column 100, and 250 of 100 stops at 200. A total of 0 makes this bar indeterminate,
    // unlike the thermometer pane, which shows it as full.
    struct Case {
        long total, done;
        SInt32 column;
        bool indeterminate;
    } cases[] = {
        {100, 50, (width - 2) / 2, false},
        {100, 250, width - 2, false}, // never beyond the end
        {0, 0, 0, true},
        {-1, 0, 0, true},
    };
    for (const Case& c : cases) {
        bar->SetTotalToDo(c.total);
        bar->AbsoluteUpdate(c.done);
        Boolean indeterminate = false;
        GetControlData(control, kControlNoPart, kControlProgressBarIndeterminateTag, sizeof indeterminate,
                       &indeterminate, nullptr);
        EXPECT_EQ(bool(indeterminate), c.indeterminate) << c.total;
        // An indeterminate bar's value is not compared, so the column in those rows is only a
        // filler.
        if (!c.indeterminate) {
            EXPECT_EQ(GetControl32BitValue(control), c.column) << c.total << " " << c.done;
        }
    }
}

class Caption : public ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        fCaption = new CCaption;
        fCaption->ICaption(fWindow, fWindow, 200, 16, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY);
        // TextWidth measures in this same font; if the two differed, the expected widths below
        // would not match the caption's.
        fCaption->SetThemeFontID(kThemeSystemFont);
    }
    long TextWidth(const TCFString& text) { return CFDraw::StringWidth(text, CFDrawContext(kThemeSystemFont)); }
    short Width() {
        short width, height;
        fCaption->GetLengths(&width, &height);
        return width;
    }

    CCaption* fCaption = nullptr;
};

TEST_F(Caption, NumbersGoInAndComeBackOut) {
    // Both directions are checked: the number read back and the digits on show. The sign is kept
    // and thousands are not grouped, so 4096 shows as "4096".
    for (long value : {-12L, 0L, 4096L}) {
        fCaption->SetValue(value);
        EXPECT_EQ(fCaption->GetValue(), value);
        EXPECT_EQ(Plain(fCaption->GetDescriptor()), std::to_string(value));
    }
}

TEST_F(Caption, FittingTheWidthSizesToTheTextOrShortensIt) {
    TCFString text("Remaining time");
    fCaption->SetDescriptor(text);
    // A width of 0 means fit the text: its measured width plus 2. With a popup menu attached the
    // extra is 12, so the triangle takes 10 more.
    fCaption->AdjustWidth(0);
    EXPECT_EQ(Width(), TextWidth(text) + 2);

    fCaption->AddPopupMenu(130);
    EXPECT_TRUE(fCaption->GetWantsClicks());
    fCaption->AdjustWidth(0);
    EXPECT_EQ(Width(), TextWidth(text) + 12) << "room for the menu's triangle";
    fCaption->AddPopupMenu(0);
    EXPECT_FALSE(fCaption->GetWantsClicks());

    fCaption->AdjustWidth(40);
    EXPECT_EQ(Width(), 40);
    // After shortening, GetDescriptor returns the cut text and not the one that was set, which is
    // why the test keeps the full string in text for comparison.
    TCFString shown = fCaption->GetDescriptor();
    EXPECT_LT(shown.Length(), text.Length());
    EXPECT_LE(TextWidth(shown), 40 - 2) << "fits with its margin";
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(Plain(shown).rfind("Re", 0), 0u) << "shortened at its end";
}

} // namespace
