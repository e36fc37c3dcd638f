// The gallery's picture, made from the window description as the main
// window's pictures are, and retitled to each kind of picture the bundle
// holds: its drawings, and its clicks on and beside its image.
#include "GalleryFixture.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6Picture.h"

#include <functional>
#include <vector>

namespace {

// Puts one picture control through a series of states, compares each drawing with a stored image,
// and checks which mouse clicks on it send a window command. SetUp selects the window and drains
// pending events before looking up the view and the object behind it, so both tests start from a
// settled window. The drawing test changes the view through its handle, and its last case through
// the object. The click test goes through ClickAt, which listens on the window that holds the
// view.
class Z6PictureGallery : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        SelectWindow(fWindow);
        Pump();
        fView = View('Z6Pi', 1);
        fPicture = GetTViewFromControl<Z6Picture>(fView, true);
    }
    void TearDown() override {
        fView = CHIView::Null;
        GalleryTest::TearDown();
    }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // The handler writes through a pointer to the local vector, so it must be removed before the
    // method returns. Pumping comes before the removal, so that a command sent while events run is
    // still heard.
    std::vector<UInt32> ClickAt(CGFloat x, CGFloat y) {
        std::vector<UInt32> heard;
        static const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
        auto hear = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            HICommandExtended command{};
            GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                              &command);
            static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
            return noErr;
        };
        EventHandlerRef handler = nullptr;
        InstallEventHandler(GetWindowEventTarget(fWindow), hear, 1, &kCommand, &heard, &handler);
        HeadlessPresenter::Click(Global(fView, x, y));
        Pump();
        RemoveEventHandler(handler);
        return heard;
    }

    CHIView fView;
    Z6Picture* fPicture = nullptr;
};

TEST_F(Z6PictureGallery, EachKindOfPictureOfTheBundleDraws) {
    struct Case {
        const char* golden;
        std::function<void(CHIView&, Z6Picture&)> set;
    };
    const Case cases[] = {
        {"Z6Picture-logo.png", [](CHIView&, Z6Picture&) {}},
        {"Z6Picture-logo-inactive.png", [](CHIView& v, Z6Picture&) { v.Deactivate(); }},
        {"Z6Picture-logo-pressed.png", [](CHIView& v, Z6Picture&) { v.Hilite(Z6Picture::kPressedPart); }},
        {"Z6Picture-top-bar.png", [](CHIView& v, Z6Picture&) { v.SetDescriptor(TCFString("Z6Top")); }},
        {"Z6Picture-left-column.png",
         [](CHIView& v, Z6Picture&) { v.SetDescriptor(TCFString("Z6Left")); }},
        {"Z6Picture-watermark-letterboxed.png",
         [](CHIView&, Z6Picture& p) {
             p.SetImage(UCGImagePool::GetImage(TCFString("Z6WMData.scaled.png")), true, true, true);
         }},
    };
    for (const Case& c : cases) {
        // All cases share one view, so each starts by undoing the last one's inactive state,
        // highlight and title. Without this the pressed case, for example, would be drawn inactive
        // as well.
        fView.Activate();
        fView.Hilite(kControlNoPart);
        fView.SetDescriptor(TCFString("Z6Logo"));
        c.set(fView, *fPicture);
        ExpectViewLooksLike(fView, c.golden);
    }
}

TEST_F(Z6PictureGallery, OnlyAClickOnTheImageSendsTheCommand) {
    EXPECT_EQ(ClickAt(16, 16), std::vector<UInt32>{'logo'});
    EXPECT_TRUE(ClickAt(100, 60).empty()) << "beside the logo, inside the view";
}

} // namespace
