// The progress sheet: the bar's indeterminate state, the remaining time and
// the counter in its text, and stopping by the button or Command-period,
// through the confirmation when one is set.
#include "tests/ui/WriteSheetFixture.h"

#include "carbon/events/Events.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/ui/writesheets/CProgressSheet.h"

namespace {

using namespace writesheets;

// "Stop verifying?": item 1 stops, item 2 goes on.
constexpr short kConfirmAlert = 520;

// Turns the exception a stop raises into a value that EXPECT_EQ can compare. Work that finishes
// gives noErr, and an LException gives its error code. An exception of another type passes through
// and fails the test.
OSStatus Raised(const std::function<void()>& work) {
    try {
        work();
    } catch (const LException& e) {
        return e.GetErrorCode();
    }
    return noErr;
}

class WriteSheetProgress : public WriteSheetTest {
protected:
    // The sheet goes before the application and the window it hangs on.
    void TearDown() override {
        fSheet.reset();
        WriteSheetTest::TearDown();
    }
    // Makes the sheet, gives it a parent window and shows it without a modal run, so the test body
    // drives it call by call. Calling it again replaces the sheet held in fSheet, and the pointer
    // from the earlier call is then dead.
    CProgressSheet* Open() {
        fSheet = std::make_unique<CProgressSheet>();
        fSheet->IProgressSheet(ParentWindow(), TCFString("Kavor"), TCFString("ProgressSheet"), true);
        fSheet->ShowProgressSheet(false);
        return fSheet.get();
    }
    // Asks the bar control itself for its state, so the test sees what the control was told and
    // not just what the sheet remembers.
    bool Indeterminate() const {
        Boolean indeterminate = false;
        fSheet->GetBar().GetData(kControlProgressBarIndeterminateTag, kControlNoPart, sizeof indeterminate,
                                 nullptr, &indeterminate);
        return indeterminate;
    }
    std::string Counter() const { return Utf8(fSheet->GetCounterText().GetStaticText()); }
    static void PressCommandPeriod() {
        KeyboardSetKeyDown(kVK_Command, true);
        // The message of a keyDown event holds the key code in bits 8 to 15 and the character in
        // the low byte: 0x2F for the period key and 0x2E for '.' make 0x2F2E. Command is released
        // before the sheet reads the event, so the test relies on the modifiers being taken when
        // the event is posted.
        PostEvent(keyDown, UInt32(kVK_ANSI_Period) << 8 | '.');
        KeyboardSetKeyDown(kVK_Command, false);
    }

    std::unique_ptr<CProgressSheet> fSheet;
};

TEST_F(WriteSheetProgress, ATotalOfZeroOrLessIsIndeterminate) {
    CProgressSheet* sheet = Open();
    struct Case {
        // The order switches the bar back and forth, so each change of state is seen in both
        // directions. A total of -1 is kept as given and returned by GetTotalToDo; it is not
        // clamped to 0.
        long total;
        bool indeterminate;
    } cases[] = {{0, true}, {100, false}, {-1, true}, {60000, false}};
    for (const Case& c : cases) {
        sheet->SetTotalToDo(c.total);
        EXPECT_EQ(Indeterminate(), c.indeterminate) << c.total;
        EXPECT_EQ(sheet->GetTotalToDo(), c.total);
    }
}

TEST_F(WriteSheetProgress, TheTimerShowsTheTimeLeftAtItsRate) {
    CProgressSheet* sheet = Open();
    sheet->SetTotalToDo(60000);
    // The rate is units per second. With 60000 to do and 30000 done, 30000 / 100 = 300 seconds
    // remain, shown as 05:00.
    sheet->SetTimer(100);
    EXPECT_TRUE(sheet->GetCounterText().IsVisible());
    sheet->SetProgress(30000);
    EXPECT_EQ(Counter(), "05:00");
    // UpdateProgress adds to what is done, where SetProgress sets it: 30000 + 15000 = 45000, which
    // leaves 15000 / 100 = 150 seconds, or 02:30.
    sheet->UpdateProgress(15000);
    EXPECT_EQ(Counter(), "02:30");
    sheet->SetTimer(0);
    EXPECT_FALSE(sheet->GetCounterText().IsVisible());
}

TEST_F(WriteSheetProgress, TheCounterShowsWholeStepsAndItsLastValue) {
    CProgressSheet* sheet = Open();
    // Counting starts at 0 with a step of 10. A value of 5 is less than a step past the 0 on
    // display, so the text stays; 12 is more than a step past it and is shown as 12, not rounded
    // to 10.
    sheet->StartCounting(0, 10);
    EXPECT_EQ(Counter(), "0");
    sheet->SetCounter(5);
    EXPECT_EQ(Counter(), "0");
    sheet->SetCounter(12);
    EXPECT_EQ(Counter(), "12");
    sheet->SetCounter(15);
    // 15 is just 3 past the 12 on display, less than a step, yet it has to be in the text after
    // the count stops. The text can still be read although its view is now hidden.
    sheet->StopCounting();
    EXPECT_EQ(Counter(), "15");
    EXPECT_FALSE(sheet->GetCounterText().IsVisible());
}

// Command-period goes through the stop button: with a confirmation set,
// only a user who confirms stops the work.
TEST_F(WriteSheetProgress, CommandPeriodStopsOnlyWhenTheUserConfirms) {
    // Answer 2 lets the work go on, answer 1 stops it with kSilentErr, and with no confirmation
    // alert set the key stops it at once. An answer of 0 means that none is queued, because no
    // alert will ask for one.
    struct Case {
        short confirmation;
        SInt16 answer;
        OSStatus raised;
    } cases[] = {{kConfirmAlert, 2, noErr}, {kConfirmAlert, 1, kSilentErr}, {0, 0, kSilentErr}};
    for (const Case& c : cases) {
        CProgressSheet* sheet = Open();
        sheet->SetTotalToDo(100);
        sheet->SetCancelConfirmationAlert(c.confirmation, 1);
        if (c.answer) fUser.QueueAnswer(c.answer);
        fAlerts.shown.clear();
        Wait(3);
        PressCommandPeriod();
        // The posted key is picked up inside UpdateProgress, which is also where the alert runs
        // and the stop is raised.
        EXPECT_EQ(Raised([&] { sheet->UpdateProgress(1); }), c.raised) << "answer " << c.answer;
        EXPECT_EQ(fAlerts.shown.size(), c.confirmation ? 1u : 0u);
        // A granted stop stays in force and is raised again at the next check, while a declined
        // one leaves nothing behind. The second check therefore has to give the same result as the
        // first.
        EXPECT_EQ(Raised([&] { sheet->CheckCancelCondition(); }), c.raised);
    }
}

TEST_F(WriteSheetProgress, TheStopButtonAsksFirstAndStopsAtTheNextCheck) {
    CProgressSheet* sheet = Open();
    sheet->SetCancelConfirmationAlert(kConfirmAlert, 1);
    fUser.QueueAnswer(1);
    // The click runs the confirmation but raises nothing itself; it just records the request. The
    // exception comes from CheckCancelCondition, in the code that does the work and can unwind
    // from there.
    sheet->GetStopButton().SimulateClick(0);
    EXPECT_EQ(fAlerts.shown.size(), 1u);
    EXPECT_TRUE(sheet->StopRequested());
    EXPECT_TRUE(sheet->IsShown()) << "the stop button does not end the sheet";
    EXPECT_EQ(Raised([&] { sheet->CheckCancelCondition(); }), kSilentErr);
}

TEST_F(WriteSheetProgress, ShowingTwiceDoesNothingAndHidingTakesTheSheetAway) {
    CProgressSheet* sheet = Open();
    WindowRef window = sheet->GetNibDialog()->GetMacWindow();
    EXPECT_TRUE(IsWindowVisible(window));
    // No confirmation is set here, so the click leaves a pending stop request. It serves as a
    // marker: if the second show started the sheet anew, the request would be gone.
    sheet->GetStopButton().SimulateClick(0);
    sheet->ShowProgressSheet(false);
    EXPECT_TRUE(sheet->StopRequested()) << "a second show is no new start";
    sheet->HideProgressSheet();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(sheet->IsShown());
}

TEST_F(WriteSheetProgress, AModalSheetReturnsOnceDrawnWithTheMenusOffUntilHidden) {
    fSheet = std::make_unique<CProgressSheet>();
    fSheet->IProgressSheet(ParentWindow(), TCFString("Kavor"), TCFString("ProgressSheet"), true);
    // BringUp is used in place of Open, which shows the sheet without a modal run. No step is
    // queued to end the run, so BringUp has to return by itself, and the pass count shows that it
    // went through the application's loop.
    fSheet->BringUp();
    EXPECT_TRUE(fSheet->IsShown());
    EXPECT_TRUE(IsWindowVisible(fSheet->GetNibDialog()->GetMacWindow()));
    EXPECT_GT(fApplication->passes, 0);
    fSheet->BringDown();
    EXPECT_FALSE(fSheet->IsShown());
}

TEST_F(WriteSheetProgress, TheSheetLooksAsItsGolden) {
    CProgressSheet* sheet = Open();
    sheet->SetString(TCFString("Importing from the camera"));
    sheet->SetTotalToDo(60000);
    sheet->SetTimer(100);
    // Half of the total is done, so the picture holds a half-filled bar and the text 05:00.
    sheet->SetProgress(30000);
    ExpectGolden(sheet->GetNibDialog()->GetMacWindow(), "progress-sheet.png");
}

} // namespace
