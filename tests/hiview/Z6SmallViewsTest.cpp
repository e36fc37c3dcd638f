// The time display, the drawer title and the disability view: what the
// time display shows and when it redraws, a click on the disability view,
// and pictures of the small views as the main window shows them.
#include "Z6SmallViewsFixture.h"
#include "WindowGolden.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/processes/Sound.h"
#include "src/framework/views/CFDraw.h"
#include "src/hiview/skin/Z6DisabilityView.h"
#include "src/hiview/skin/Z6DrawerTitle.h"

#include <string>

using namespace smallviews;

namespace {

constexpr int kWidth = 140, kHeight = 20;

class Z6TimeDisplayTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        SelectWindow(fWindow);
        fView = MakeView<CountingTimeDisplay>(Rect4(10, 10, kWidth, kHeight));
        fObject = GetTViewFromControl<CountingTimeDisplay>(fView, true);
    }
    void TearDown() override {
        fView = CHIView::Null;
        HIViewTest::TearDown();
    }

    Pixels Shown(SInt16 track, SInt32 sectors) {
        fObject->UpdateDisplay(track, sectors);
        return Draw(kWidth, kHeight, [&](CGContextRef c) { fObject->Draw(nullptr, c); });
    }

    int DrawsAfter(SInt16 track, SInt32 sectors) {
        fObject->UpdateDisplay(track, sectors);
        HIViewRender(fContent);
        return fObject->fDraws;
    }

    CHIView fView;
    CountingTimeDisplay* fObject = nullptr;
};

// The two texts in the display's blue and small system font, the track at
// 30 and the time at 78 on the baseline 14.
Pixels Readout(const char* track, const char* time) {
    return Draw(kWidth, kHeight, [&](CGContextRef c) {
        CGContextSetRGBFillColor(c, 0.225, 0.300, 0.450, 1);
        CFDrawContext context(kThemeSmallSystemFont, kThemeStateActive, c);
        CFDraw::DrawString(TCFString(track), context, 30, 14, 0, truncEnd);
        CFDraw::DrawString(TCFString(time), context, 78, 14, 0, truncEnd);
    });
}

TEST_F(Z6TimeDisplayTest, ShowsTheTrackInTwoDigitsAndTheTimeInMinutesAndSeconds) {
    ASSERT_TRUE(fObject->IsActive());
    struct Case {
        SInt16 track;
        SInt32 sectors;
        const char* trackText;
        const char* timeText;
    } cases[] = {
        {3, 4575, "03", "01:01"},
        {12, 0, "12", "00:00"},
        {7, 74, "07", "00:00"},                // frames are not shown
        {99, 100 * 4500 + 5 * 75, "99", "100:05"},
    };
    for (const Case& c : cases) {
        Pixels shown = Shown(c.track, c.sectors);
        EXPECT_EQ(shown.Differing(Readout(c.trackText, c.timeText), 0, kWidth), 0) << c.trackText << " " << c.timeText;
    }
}

TEST_F(Z6TimeDisplayTest, AMinusStandsBeforeDigitsThatKeepTheirPlace) {
    Pixels positive = Shown(3, 4575);
    Pixels negative = Shown(3, -4575);
    EXPECT_EQ(negative.Differing(positive, 0, 70), 0) << "the track";
    EXPECT_EQ(negative.Differing(positive, 78, kWidth), 0) << "the digits and the colon";
    EXPECT_FALSE(positive.Inked(70, 78));
    EXPECT_TRUE(negative.Inked(70, 78)) << "the sign in front of the time";
    Pixels mostNegative = Shown(3, INT32_MIN);
    EXPECT_TRUE(mostNegative.Inked(70, 78));
}

TEST_F(Z6TimeDisplayTest, RedrawsOnlyWhenWhatItShowsChanges) {
    HIViewRender(fContent);
    int draws = fObject->fDraws;
    struct Step {
        const char* change;
        SInt16 track;
        SInt32 sectors;
        int newDraws;
    } steps[] = {
        {"a first position", 3, 4575, 1},
        {"the same arguments", 3, 4575, 0},
        {"a sector within the same second", 3, 4576, 0},
        {"the sign", 3, -4575, 1},
        {"the track", 4, -4575, 1},
        {"the time", 4, -4650, 1},
        {"the same arguments again", 4, -4650, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(DrawsAfter(s.track, s.sectors) - draws, s.newDraws) << s.change;
        draws = fObject->fDraws;
    }
}

class Z6DisabilityViewTest : public HIViewTest {};

TEST_F(Z6DisabilityViewTest, EachClickBeepsAndNothingElse) {
    SelectWindow(fWindow);
    CHIView view = MakeView<Z6DisabilityView>(Rect4(20, 20, 100, 40));
    // Window content (100, 100) and the view at (20, 20) within it.
    Point inside{SInt16(100 + 30), SInt16(100 + 50)};
    UInt32 beeps = HeadlessPresenter::BeepCount();
    for (int click = 1; click <= 2; ++click) {
        HeadlessPresenter::Click(inside);
        EventRecord event{};
        for (int i = 0; i < 5; ++i) WaitNextEvent(everyEvent, &event, 0, nullptr);
        EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + UInt32(click));
    }
}

class Z6SmallViewsPictureTest : public HIViewTest {};

// Five gauges at 0, 25, 50, 100 and 150 % of their maximum, two time
// displays, one before its track's start, and a drawer title.
TEST_F(Z6SmallViewsPictureTest, GaugesTimeDisplaysAndADrawerTitle) {
    SelectWindow(fWindow);
    const SInt32 percents[] = {0, 25, 50, 100, 150};
    for (int i = 0; i < 5; ++i) {
        CHIView gauge = MakeView<Z6FillIndicator>(Rect4(10 + 60 * i, 10, 52, 52));
        // A value over the maximum needs a minimum over it: values are
        // pinned into their range.
        gauge.SetMaximum(100);
        gauge.SetMinimum(percents[i] > 100 ? percents[i] : 0);
        gauge.SetValue(percents[i]);
    }
    const SInt32 positions[] = {4575, -4575};
    for (int i = 0; i < 2; ++i) {
        CHIView display = MakeView<Z6TimeDisplay>(Rect4(10, 80 + 25 * i, 140, 20));
        GetTViewFromControl<Z6TimeDisplay>(display, true)->UpdateDisplay(3, positions[i]);
    }
    CHIView title = MakeView<Z6DrawerTitle>(Rect4(170, 80, 200, 20));
    title.SetTitle(TCFString("Recorder"));
    ExpectWindowLooksLike(fWindow, "z6-small-views.png");
}

} // namespace
