// The main window's progress display: bar steps, indeterminate and full bars,
// delayed updates, the remaining time and the stage line.
#include "src/ui/CThermometer.h"

#include <gtest/gtest.h>

namespace {

// A bar 202 points wide moves in 200 visible columns.
const Rect kBar = {100, 0, 112, 202};

std::string Text(const TCFString& s) {
    char out[256];
    return s.CString(sizeof out, out);
}

TEST(Thermometer, BarFollowsTheVisibleColumnAndTotalsOfZeroOrLess) {
    CThermometer t(&kBar);
    t.SetTotalToDo(0);
    EXPECT_EQ(t.GetBarValue(), 2000);

    t.SetTotalToDo(1000);
    EXPECT_EQ(t.GetBarValue(), 0);
    t.IncrementalUpdate(4); // column 0: no change shows
    EXPECT_EQ(t.GetBarValue(), 0);
    t.IncrementalUpdate(1); // column 1
    EXPECT_EQ(t.GetBarValue(), 10);
    t.AbsoluteUpdate(2000); // past the end: a full bar
    EXPECT_EQ(t.GetBarValue(), 2000);

    t.SetTotalToDo(-1);
    EXPECT_TRUE(t.IsIndeterminate());
    t.IncrementalUpdate(50);
    EXPECT_EQ(t.GetDone(), 0);
}

TEST(Thermometer, DelayedUpdatesCountButLeaveTheBarUntilTheNextText) {
    CThermometer t(&kBar);
    t.SetTotalToDo(100);
    t.DelayIncrementalUpdate();
    t.IncrementalUpdate(50);
    EXPECT_EQ(t.GetDone(), 50);
    EXPECT_EQ(t.GetBarValue(), 0);
    t.SetString(TCFString("Writing"));
    t.IncrementalUpdate(10);
    EXPECT_EQ(t.GetBarValue(), 1200);
    EXPECT_EQ(Text(t.GetText()), "Writing");
}

TEST(Thermometer, RemainingTimeAsMinutesAndSeconds) {
    struct Case {
        long total, done;
        const char* shown;
    };
    const Case cases[] = {{9, 0, "00:09"}, {307, 0, "05:07"}, {6000, 0, "100:00"}, {10, 20, "100:00"}};
    CThermometer t(&kBar);
    t.SetTotalToDo(0);
    t.SetTimer(1);
    EXPECT_TRUE(t.IsTimerVisible());
    // Each case follows the one before: a negative time keeps the last text.
    for (const Case& c : cases) {
        t.UpdateThermometer(c.total, c.done);
        EXPECT_EQ(Text(t.GetTimerText()), c.shown) << c.total << " " << c.done;
    }
    t.SetTotalToDo(10);
    EXPECT_FALSE(t.IsTimerVisible());
    EXPECT_EQ(t.GetTimerText().Length(), 0);
}

TEST(Thermometer, TimerWithoutARateShowsNoTime) {
    CThermometer t(&kBar);
    t.SetTotalToDo(100);
    t.SetTimer(0);
    t.IncrementalUpdate(10);
    EXPECT_EQ(t.GetTimerText().Length(), 0);
}

TEST(Thermometer, StageLineShiftsOnceAndBack) {
    CThermometer t(&kBar);
    t.SetStageString(TCFString("Track 1"));
    EXPECT_TRUE(t.IsStageVisible());
    EXPECT_EQ(t.GetStageShift(), -5);
    t.SetStageString(TCFString("Track 2"));
    EXPECT_EQ(t.GetStageShift(), -5);
    t.SetStageString(TCFString());
    EXPECT_FALSE(t.IsStageVisible());
    EXPECT_EQ(t.GetStageShift(), 0);
    t.HideThermometer();
    EXPECT_TRUE(t.IsHidden());
    t.ShowThermometer();
    EXPECT_FALSE(t.IsHidden());
}

} // namespace
