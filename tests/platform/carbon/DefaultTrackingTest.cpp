// A track event that the program sends to a view: tracked by the system view
// unless the view's own handlers track.
#include "HIViewFixture.h"

#include "base/MacErrors.h"
#include "carbon/HeadlessPresenter.h"

namespace {

// Hit tests answer part 7 in the left half of the view, nothing elsewhere;
// with ownPart set the view tracks by itself and answers that part.
struct HalfButton {
    // While this stays kControlNoPart the handler declines the track event, which leaves tracking
    // to the system view.
    ControlPartCode ownPart = kControlNoPart;
    // Counts hilite changes in both directions, so a press that lights the part and lets it go
    // again adds 2.
    int hilites = 0;
};

// The data pointer is the fixture's button, so a test steers the handler through ownPart and reads
// the result from hilites.
OSStatus HalfButtonEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* button = static_cast<HalfButton*>(data);
    HIViewRef view = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view);
    switch (GetEventKind(event)) {
    case kEventControlHitTest: {
        HIPoint where{};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
        // The numbers match the view of 100 by 20 made in SetUp. A location of (5, 5) gives part
        // 7, while (70, 5) and even x = 50 give no part.
        ControlPartCode part = where.x >= 0 && where.x < 50 && where.y >= 0 && where.y < 20 ? 7 : kControlNoPart;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlHiliteChanged:
        ++button->hilites;
        // The change is counted but not claimed, so the event still goes on to whatever handles it
        // next.
        return eventNotHandledErr;
    case kEventControlTrack:
        if (button->ownPart == kControlNoPart) return eventNotHandledErr;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof button->ownPart,
                          &button->ownPart);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}

// The track event as code sends it: the view, a mouse location in the view,
// no part and no action.
OSStatus SendTrack(HIViewRef view, HIPoint where, ControlPartCode* part) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlTrack, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    // Tracking runs inside this call and returns after the button is up, so the mouse movement has
    // to be scripted before SendTrack is called.
    OSStatus status = SendEventToEventTarget(event, HIObjectGetEventTarget(view));
    *part = -1;
    // The -1 set beforehand stays if no part was put into the event, which tells a missing answer
    // from kControlNoPart.
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof *part, nullptr, part);
    ReleaseEvent(event);
    return status;
}

class DefaultTrackingTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        // The content starts at global (100, 100) and the view 10 further in, so the view's corner
        // is at global (110, 110).
        WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
        FlushEvents(everyEvent, 0);
        fView = AddPlainView(Content(w), CGRectMake(10, 10, 100, 20));
        static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlHitTest},
                                               {kEventClassControl, kEventControlHiliteChanged},
                                               {kEventClassControl, kEventControlTrack}};
        InstallEventHandler(HIObjectGetEventTarget(fView), HalfButtonEvents, 3, kTypes, &fButton, nullptr);
    }

    HIViewRef fView = nullptr;
    HalfButton fButton;
};

// Points are written vertical first. A release at {115, 140} is (30, 5) in the view, inside part
// 7, and {115, 180} is (70, 5), beside it. Leaving the part takes the hilite off just as a release
// does, hence 2 changes in both rows. A start at x = 70 hits no part, so nothing is ever hilited.
TEST_F(DefaultTrackingTest, TheSystemTracksThePartUnderTheLocationUntilTheButtonComesUp) {
    struct Case {
        const char* what;
        HIPoint start;
        Point release; // global
        ControlPartCode part;
        int hilites;
    } cases[] = {
        {"released over the part", {5, 5}, {115, 140}, 7, 2},
        {"released beside the part", {5, 5}, {115, 180}, kControlNoPart, 2},
        {"started beside the part", {70, 5}, {115, 140}, kControlNoPart, 0},
    };
    for (const Case& c : cases) {
        fButton.hilites = 0;
        HeadlessPresenter::Drag(Point{115, 115}, c.release);
        ControlPartCode part = -1;
        EXPECT_EQ(SendTrack(fView, c.start, &part), noErr) << c.what;
        EXPECT_EQ(part, c.part) << c.what;
        EXPECT_EQ(fButton.hilites, c.hilites) << c.what << ": hilited while down, then not";
        EXPECT_EQ(GetControlHilite(fView), kControlNoPart) << c.what;
        // Mouse events that tracking did not take must not reach the next case.
        FlushEvents(everyEvent, 0);
    }
}

TEST_F(DefaultTrackingTest, AViewThatTracksByItselfIsNotTrackedAgain) {
    // Part 3 is never a hit test answer, so it can come back from the view's own handler alone.
    fButton.ownPart = 3;
    HeadlessPresenter::Drag(Point{115, 115}, Point{115, 140});
    ControlPartCode part = -1;
    EXPECT_EQ(SendTrack(fView, CGPointMake(5, 5), &part), noErr);
    EXPECT_EQ(part, 3);
    EXPECT_EQ(fButton.hilites, 0);
}

} // namespace
