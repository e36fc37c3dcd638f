// The gallery's small views, made from the window description as the main
// window's are: the gauge at its written value, the time display, the
// drawer title with its written title, and the disability view over them
// that takes their clicks.
#include "GalleryFixture.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6DisabilityView.h"
#include "src/hiview/skin/Z6FillIndicator.h"
#include "src/hiview/skin/Z6TimeDisplay.h"

namespace {

class Z6SmallGallery : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        SelectWindow(fWindow);
    }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 20; ++i) WaitNextEvent(everyEvent, &event, 0, nullptr);
    }
};

TEST_F(Z6SmallGallery, TheViewsShowWhatTheirDescriptionAndCodeGiveThem) {
    EXPECT_EQ(GetTViewFromControl<Z6FillIndicator>(View('Z6Fi'), true)->CalculateCurrentP(), 0.5);
    GetTViewFromControl<Z6TimeDisplay>(View('Z6TD'), true)->UpdateDisplay(3, -4575);
    ExpectViewLooksLike(View('Z6Ds'), "Z6Small-gallery.png");
}

TEST_F(Z6SmallGallery, TheDisabilityViewBeepsForTheViewsUnderIt) {
    CHIView overlay = View('Z6Ds');
    CHIView title = View('Z6Dt');
    UInt32 beeps = HeadlessPresenter::BeepCount();
    HeadlessPresenter::Click(Global(overlay, 30, 30));
    HeadlessPresenter::Click(Global(title, 20, 10));
    Pump();
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 2);
}

} // namespace
