// The gallery's tab bar, made from the window description as the main
// window's is: its picture, and its captions met when the window grows.
#include "GalleryFixture.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6Tabs.h"

#include <vector>

namespace {

class Z6TabsGallery : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        SelectWindow(fWindow);
        Pump();
        static const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
        InstallEventHandler(GetWindowEventTarget(fWindow), HearCommand, 1, &kCommand, &fHeard, &fHandler);
        fBar = View('Z6Tb', 0);
    }
    void TearDown() override {
        RemoveEventHandler(fHandler);
        fBar = CHIView::Null;
        GalleryTest::TearDown();
    }

    static OSStatus HearCommand(EventHandlerCallRef, EventRef event, void* data) {
        HICommandExtended command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
        return noErr;
    }

    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    CHIView fBar;
    std::vector<UInt32> fHeard;
    EventHandlerRef fHandler = nullptr;
};

TEST_F(Z6TabsGallery, TheBarShowsItsTabsAndTakesItsCaptionsWhenTheWindowGrows) {
    auto* tabs = GetTViewFromControl<Z6Tabs>(fBar, true);
    // Given its title after it was made, the bar still found its pictures.
    EXPECT_EQ(tabs->GetLinePosition(0), 87);
    ExpectViewLooksLike(fBar, "Z6Tabs-gallery.png");

    // The bar stays centred as the window grows, its captions under it.
    SizeWindow(fWindow, 740, 480, true);
    EXPECT_EQ(fBar.Frame().origin.x, 50);
    CHIView caption = View('Z6Tb', 3);
    EXPECT_EQ(caption.Frame().origin.x, 50 + 215);
    EXPECT_EQ(caption.Frame().origin.y, 41);

    HeadlessPresenter::Click(Global(caption, 30, 8));
    Pump();
    EXPECT_EQ(fBar.GetValue(), 3);
    EXPECT_EQ(fHeard, std::vector<UInt32>{'DTyp'});
}

} // namespace
