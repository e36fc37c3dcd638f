// The image buttons of the gallery, made from the window description as the
// main window's are: the caption tied on afterwards, clicks through the
// event loop within the round button's click mask, rollover under the
// pointer and a sticky press, in pictures.
#include "GalleryFixture.h"

#include "src/hiview/skin/CZ6Button.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6Button.h"

#include <vector>

namespace {

// Listens for commands at the gallery window and keeps their ids in fHeard, so a test can tell
// whether a click became a hit.
class Z6ButtonGallery : public GalleryTest {
protected:
    void SetUp() override {
        GalleryTest::SetUp();
        SelectWindow(fWindow);
        // Lets the events from selecting the window pass before the handler is installed.
        Pump();
        static const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
        fUPP = NewEventHandlerUPP(HearCommand);
        InstallEventHandler(GetWindowEventTarget(fWindow), fUPP, 1, &kCommand, this, &fHandler);
        fRecord = View('Z6Bt', 1);
        fPlay = View('Z6Bt', 3);
    }
    void TearDown() override {
        // The handler goes first because it still refers to the UPP, and the views are let go
        // before the base class takes its fixture down.
        RemoveEventHandler(fHandler);
        DisposeEventHandlerUPP(fUPP);
        fRecord = fPlay = CHIView::Null;
        GalleryTest::TearDown();
    }

    static OSStatus HearCommand(EventHandlerCallRef, EventRef event, void* data) {
        HICommandExtended command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        static_cast<Z6ButtonGallery*>(data)->fHeard.push_back(command.commandID);
        // Reports the command as handled, so it goes no further than the window.
        return noErr;
    }

    static void Pump() {
        EventRecord event{};
        // A fixed ten passes, not a wait for an empty queue: passes that return no event still
        // give the loop time to do its work.
        for (int i = 0; i < 10; ++i) WaitNextEvent(everyEvent, &event, 0, nullptr);
    }

    void ClickAt(const CHIView& view, CGFloat x, CGFloat y) {
        HeadlessPresenter::Click(Global(view, x, y));
        Pump();
    }

    CHIView fRecord, fPlay;
    EventHandlerUPP fUPP = nullptr;
    EventHandlerRef fHandler = nullptr;
    std::vector<UInt32> fHeard;
};

TEST_F(Z6ButtonGallery, TheCaptionIsCentredUnderItsButtonWhenAskedFor) {
    CHIView caption = View('Z6Bt', 2);
    EXPECT_EQ(CZ6Button(fPlay).GetZ6Button()->GetCaption(), CHIView::Null) << "nothing numbered after it";
    // The caption is the view with the same signature and the next number: 2 follows fRecord's 1,
    // while nothing follows fPlay's 3.
    CZ6Button(fRecord).InitializeCaption(true);
    // The button's left edge, plus half its width of 48, less half the caption's width of 60,
    // which gives 15.
    EXPECT_EQ(caption.Frame().origin.x, 21 + 24 - 30);
    EXPECT_EQ(caption.Frame().origin.y, 132);
    fRecord.Hide();
    EXPECT_FALSE(caption.IsVisible());
}

TEST_F(Z6ButtonGallery, ClicksCountOnlyWithinTheRoundButtonsMask) {
    struct Case {
        CGFloat x, y;
        std::vector<UInt32> heard;
    } cases[] = {
        {2, 2, {}},            // the frame's corner, white in the click mask
        {45, 45, {}},
        {24, 24, {'reco'}},
        {6, 24, {'reco'}},     // the rim
    };
    for (const Case& c : cases) {
        // Emptied for each row, so a miss shows as an empty list and not as the last row's hit.
        fHeard.clear();
        ClickAt(fRecord, c.x, c.y);
        EXPECT_EQ(fHeard, c.heard) << c.x << "," << c.y;
    }
    fHeard.clear();
    ClickAt(fPlay, 14, 11);
    EXPECT_EQ(fHeard, std::vector<UInt32>{'play'});
}

TEST_F(Z6ButtonGallery, RolledOverUnderThePointer) {
    HeadlessPresenter::MoveMouse(Global(fRecord, 24, 24));
    Pump();
    EXPECT_TRUE(GetTViewFromControl<Z6Button>(fRecord, true)->IsRolledOver());
    ExpectViewLooksLike(fRecord, "gallery-z6button-rollover.png");
    HeadlessPresenter::MoveMouse(Global(fRecord, 2, 2));
    // Rollover changes while the loop handles the mouse move, so the state is read after pumping.
    Pump();
    EXPECT_FALSE(GetTViewFromControl<Z6Button>(fRecord, true)->IsRolledOver()) << "the corner is not the button";
}

TEST_F(Z6ButtonGallery, AStickyButtonStaysPressedAfterAClick) {
    GetTViewFromControl<Z6Button>(fPlay, true)->SetIsSticky(true);
    ClickAt(fPlay, 14, 11);
    // Takes the pointer off the button, so the picture shows the press that stayed and not a
    // rollover.
    HeadlessPresenter::MoveMouse(Global(fPlay, 200, 200));
    Pump();
    EXPECT_EQ(fHeard, std::vector<UInt32>{'play'});
    EXPECT_EQ(GetControlHilite(fPlay), Z6Button::kButtonPart);
    ExpectViewLooksLike(fPlay, "gallery-z6button-sticky.png");
}

} // namespace
