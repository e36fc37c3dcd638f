// The main window's progress strip: the thermometer's views in the window,
// the stage line, nested operations, texts with a prefix, the remaining time
// and the cancel checks.
#include "tests/ui/ProgressFixture.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"

#include "src/foundation/core/Fail.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/ui/progress/CThermometerViews.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

using namespace progress;

// Puts the pane in a window of its own, fStrip, instead of the fixture's fWindow. Tests drive the
// pane through its public calls and then read the result from the HIViews behind it, so what they
// check is what the window would draw.
class ThermometerPane : public ProgressTest {
protected:
    // The main window composites its views, as this one does.
    void SetUp() override {
        ProgressTest::SetUp();
        auto* director = new CDirector(fRoot.get());
        // The Rect is top, left, bottom, right: 380 wide and 80 high. The pane below, 340 wide at
        // 20 from the left, leaves the same 20 at the right.
        WindowRef macWindow = NewWindow(kDocumentWindowClass,
                                        kWindowStandardDocumentAttributes | kWindowCompositingAttribute,
                                        Rect{50, 100, 130, 480});
        // Window and director refer to each other, so they are joined in two steps: the window
        // takes the director as it is initialised, and the director is then given the window.
        fStrip = new CWindow;
        fStrip->IWindowFromRef(macWindow, false, fDesktop.get(), director);
        director->SetWindow(fStrip);
        fStrip->Select();
        fPane = new CThermometerPane;
        fPane->IThermometerPane(fStrip, fStrip, 340, 33, 20, 12, sizELASTIC, sizFIXEDBOTTOM);
    }

    // Asks the pane each time because Push and Pop change the current thermometer and
    // DeleteThermometer removes it. The cast is unchecked and relies on the pane using
    // CThermometerViews.
    CThermometerViews* Views() { return static_cast<CThermometerViews*>(fPane->GetThermometer()); }
    HIViewRef Bar() { return Views()->GetBarView(); }
    Boolean Indeterminate() {
        Boolean value = false;
        GetControlData(Bar(), kControlNoPart, kControlProgressBarIndeterminateTag, sizeof value, &value, nullptr);
        return value;
    }

    CWindow* fStrip = nullptr;
    CThermometerPane* fPane = nullptr;
};

TEST_F(ThermometerPane, TheBarShowsTheShareDoneOfTheTotal) {
    // The bar's full scale is 2000, whatever the total: 250 of 1000 gives 500, and 1500 of 1000 is
    // held at 2000.
    struct Case {
        long total, done;
        SInt32 value;
        bool indeterminate;
    } cases[] = {
        {0, 0, 2000, false},  // nothing to do is all done
        {1000, 250, 500, false},
        {1000, 1500, 2000, false},
        {-1, 0, 0, true}, // the value of a moving bar means nothing
    };
    for (const Case& c : cases) {
        fPane->SetTotalToDo(c.total);
        fPane->SetProgress(c.done);
        EXPECT_EQ(bool(Indeterminate()), c.indeterminate) << c.total;
        if (!c.indeterminate) {
            EXPECT_EQ(GetControl32BitValue(Bar()), c.value) << c.total << " " << c.done;
        }
    }
}

TEST_F(ThermometerPane, TheStageLineMovesTheBarItsTextsAndTheAbortButtonUpOnce) {
    ControlRef abort = nullptr;
    Rect bounds{40, 300, 60, 370};
    ASSERT_EQ(CreatePushButtonControl(fStrip->GetMacWindow(), &bounds, CFSTR("Stop"), &abort), noErr);
    fPane->SetAttachedView(abort);
    fPane->SetTotalToDo(100);
    fPane->SetTimer(1);
    // The positions are taken before any stage text is set, as the shifts below are measured from
    // them. The abort button comes last, so before[3] is its place at rest.
    HIViewRef moving[] = {Bar(), Views()->GetTextView(), Views()->GetTimerView(), abort};
    CGFloat before[4];
    for (int i = 0; i < 4; ++i) before[i] = FrameOf(moving[i]).origin.y;
    CGFloat stageTop = FrameOf(Views()->GetStageView()).origin.y;

    // Negative is up. The second text keeps -5 and does not reach -10: the shift belongs to having
    // a stage line, not to each call that sets one. An empty text undoes it.
    struct Step {
        const char* stage;
        CGFloat shift;
    } steps[] = {{"Verifying", -5}, {"Still verifying", -5}, {"", 0}};
    for (const Step& step : steps) {
        fPane->SetStageString(TCFString(step.stage));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(FrameOf(moving[i]).origin.y, before[i] + step.shift) << step.stage;
        EXPECT_EQ(FrameOf(Views()->GetStageView()).origin.y, stageTop) << "the stage line stays";
        EXPECT_EQ(bool(HIViewIsVisible(Views()->GetStageView())), *step.stage != 0);
    }

    fPane->SetStageString(TCFString("Verifying"));
    // The stage line is still on show here, so the button stands 5 higher than at rest. The pane
    // does not own it and has to move it back when the views go.
    fPane->DeleteThermometer();
    EXPECT_EQ(FrameOf(abort).origin.y, before[3]) << "the button outlives the thermometer where it was";
}

TEST_F(ThermometerPane, TheViewsFollowThePaneAsTheWindowWidens) {
    fPane->SetTimer(1);
    fPane->SetStageString(TCFString("Verifying"));
    HIRect bar = FrameOf(Bar()), timer = FrameOf(Views()->GetTimerView());
    // This Rect holds how far each edge moved, not a position: only the right edge moves, by 60.
    // The elastic bar takes that as width, while the timer keeps its size and moves right.
    Rect wider{0, 0, 0, 60};
    fPane->AdjustToEnclosure(&wider);
    EXPECT_EQ(FrameOf(Bar()).size.width, bar.size.width + 60);
    EXPECT_EQ(FrameOf(Bar()).origin.y, bar.origin.y) << "still shifted for the stage line";
    EXPECT_EQ(FrameOf(Views()->GetTimerView()).origin.x, timer.origin.x + 60);
}

TEST_F(ThermometerPane, TheViewsShowOnlyWhileThePaneAndItsEnclosureShow) {
    auto* area = new CPane(fStrip, fStrip, 380, 60, 0, 0, sizELASTIC, sizELASTIC);
    auto* pane = new CThermometerPane;
    pane->IThermometerPane(area, area, 340, 33, 20, 12, sizELASTIC, sizFIXEDBOTTOM);
    // Hidden before the test asks for the thermometer, so the views must take on the hidden state
    // of an enclosure two levels up. Later changes have to reach them as well, whether they come
    // from the area or from the pane itself.
    area->Hide();
    auto* views = static_cast<CThermometerViews*>(pane->GetThermometer());
    EXPECT_FALSE(HIViewIsVisible(views->GetBarView())) << "made while hidden";
    area->Show();
    EXPECT_TRUE(HIViewIsVisible(views->GetBarView()));
    pane->Hide();
    EXPECT_FALSE(HIViewIsVisible(views->GetTextView()));
}

TEST_F(ThermometerPane, PopBringsBackTheOuterOperationAsItWas) {
    fPane->SetTotalToDo(1000);
    fPane->SetProgress(500);
    fPane->SetString(TCFString("Writing"));
    // Push hides these views but keeps them alive, so the pointer stays good for the comparison
    // after Pop.
    CThermometerViews* outer = Views();

    fPane->Push();
    EXPECT_NE(Views(), outer);
    EXPECT_FALSE(HIViewIsVisible(outer->GetBarView()));
    fPane->SetTotalToDo(10);
    fPane->SetProgress(10);
    fPane->SetString(TCFString("Converting"));

    fPane->Pop();
    EXPECT_EQ(Views(), outer);
    EXPECT_TRUE(HIViewIsVisible(Bar()));
    // 500 of 1000 on the scale of 2000. The inner operation ended full, at 2000, so a bar shared
    // between the levels would show here.
    EXPECT_EQ(GetControl32BitValue(Bar()), 1000);
    EXPECT_EQ(fPane->GetDepth(), 0);
}

TEST_F(ThermometerPane, NestingBeyondFiveOrPoppingNothingIsIgnored) {
    fPane->SetString(TCFString("outer"));
    CThermometerViews* outer = Views();
    fPane->Pop();
    EXPECT_EQ(Views(), outer) << "nothing saved: nothing popped";

    for (int level = 0; level < CThermometerPane::kMaxSaved; ++level) fPane->Push();
    CThermometerViews* fifth = Views();
    // The refused Push does not count in the depth: six calls to Push are undone by kMaxSaved
    // calls to Pop, which lead back to the outermost views.
    fPane->Push();
    EXPECT_EQ(Views(), fifth) << "a sixth level keeps the current thermometer";
    EXPECT_EQ(fPane->GetDepth(), CThermometerPane::kMaxSaved);
    for (int level = 0; level < CThermometerPane::kMaxSaved; ++level) fPane->Pop();
    EXPECT_EQ(Views(), outer);
}

TEST_F(ThermometerPane, TextsCarryThePrefix) {
    // The pane puts the space between prefix and text, so a prefix is given without one. An empty
    // prefix adds no leading space.
    struct Case {
        const char* prefix;
        const char* text;
        const char* shown;
    } cases[] = {{"", "Writing track 1", "Writing track 1"}, {"Simulation:", "Writing track 1", "Simulation: Writing track 1"}};
    for (const Case& c : cases) {
        fPane->SetPrefixString(TCFString(c.prefix));
        fPane->SetString(TCFString(c.text));
        EXPECT_EQ(TextOf(Views()->GetTextView()), c.shown);
    }
}

TEST_F(ThermometerPane, TheRemainingTimeShowsInMinutesAndSecondsAndNotWithoutARate) {
    // With nothing done, the time is the total divided by the rate: 9375 at 75 a second is 125
    // seconds, or 02:05. Minutes run past 59 without turning into hours, so 6000 seconds show as
    // 100:00. A rate of 0 hides the view and its text is not compared.
    struct Case {
        long rate, total, done;
        const char* shown; // null: no time shown
    } cases[] = {
        {1, 307, 0, "05:07"},
        {75, 9375, 0, "02:05"},
        {1, 6000, 0, "100:00"},
        {0, 1000, 10, nullptr},
    };
    for (const Case& c : cases) {
        fPane->SetTotalToDo(c.total);
        fPane->SetTimer(c.rate);
        fPane->SetProgress(c.done);
        HIViewRef timer = Views()->GetTimerView();
        EXPECT_EQ(bool(HIViewIsVisible(timer)), c.shown != nullptr) << c.rate;
        if (c.shown) {
            EXPECT_EQ(TextOf(timer), c.shown);
        }
    }
}

TEST_F(ThermometerPane, CancelChecksLookAtTheQueueAtMostEvery30Ticks) {
    // Gets past the interval so that the check after it looks at the still empty queue and starts
    // a new one. The key is pressed only then, and 30 ticks later it is still unread.
    Wait(31);
    fPane->CheckCancelCondition();
    PressCommandPeriod();
    Wait(30);
    EXPECT_EQ(Raised([&] { fPane->CheckCancelCondition(); }), 0) << "within 30 ticks the queue waits";
    // One tick more is enough only because the check turned away at 30 ticks did not restart the
    // interval. A check that reset the time on every call would never look while it is called
    // often.
    Wait(1);
    EXPECT_EQ(Raised([&] { fPane->CheckCancelCondition(); }), kSilentErr);
}

TEST_F(ThermometerPane, CancelStopsTheNextCheckUntilANewTotal) {
    // No time passes in this test, so Cancel does not wait for the 30 tick interval. Raising does
    // not use the request up either: both kinds of check raise, one after the other, until
    // SetTotalToDo clears it for the next operation.
    fPane->Cancel();
    EXPECT_EQ(Raised([&] { fPane->CheckCancelCondition(); }), kSilentErr);
    EXPECT_EQ(Raised([&] { fPane->PeriodicCheck(); }), kSilentErr);
    fPane->SetTotalToDo(10);
    EXPECT_EQ(Raised([&] { fPane->CheckCancelCondition(); }), 0);
}

} // namespace

// A write half done, with its remaining time and a stage line.
TEST_F(ThermometerPane, AStripWithAStageLineLooksAsTheGoldenShows) {
    fPane->SetTotalToDo(9000);
    fPane->SetTimer(75);
    fPane->SetString(TCFString("Writing track 1"));
    fPane->SetProgress(4500);
    // Set last, so the picture shows the bar and its texts already moved up for the stage line.
    fPane->SetStageString(TCFString("Verifying the first session"));
    // Draws the whole view tree now, as the test runs no event loop between these changes and the
    // dump.
    HIViewRender(HIViewGetRoot(fStrip->GetMacWindow()));

    // The process id keeps test runs at the same time from writing over each other's picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-progress-strip-" + std::to_string(getpid()) + ".png");
    // ASSERT, because without a written picture there is nothing to compare with the golden one.
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fStrip->GetMacWindow(), dump.c_str()), noErr);
    golden::ExpectMatches(dump, kavortest::SourceDir() + "/tests/ui/golden", "progress-strip.png", 0, "");
}
