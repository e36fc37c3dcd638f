// The application's window hooks: a double click on a title bar collapses
// the window (Option: every window), and synthetic window events reach the
// window's handlers as built.
#include "HIViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/EventDispatcher.h"
#include "carbon/windows/WindowEvents.h"
#include "src/hiview/events/UWindowEvents.h"

#include <vector>

namespace {

// Three windows whose bounds do not overlap, so a point on one title bar cannot belong to another.
// fFront and fOther have the standard document attributes; fPlain has a close box and no collapse
// box, which makes it the window the hook must leave alone.
class WindowHooks : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A fatal failure here keeps the test body from running, so no test goes on without the
        // hook.
        ASSERT_EQ(UWindowEvents::InstallTitleBarHooks(), noErr);
        fFront = Shown(kWindowStandardDocumentAttributes, Rect{100, 100, 300, 400});
        fOther = Shown(kWindowStandardDocumentAttributes, Rect{400, 500, 500, 700});
        fPlain = Shown(kWindowCloseBoxAttribute, Rect{400, 100, 500, 300});
        // Selected after all three are shown, so the order of showing does not decide which window
        // the tests start with in front.
        SelectWindow(fFront);
    }

    static WindowRef Shown(WindowAttributes attributes, Rect bounds) {
        WindowRef w = NewWindow(kDocumentWindowClass, attributes, bounds);
        ShowWindow(w);
        return w;
    }

    // Every event the loop has; the mouse-downs the program was handed.
    static int Pump() {
        // Runs until the loop has nothing left. A mouse-down that a hook takes never comes back
        // from WaitNextEvent, so the count tells clicks that reached the program from clicks that
        // were handled on the way.
        int clicks = 0;
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) clicks += e.what == mouseDown;
        return clicks;
    }

    static Point TitleBarOf(WindowRef w) {
        Rect bar;
        GetWindowBounds(w, kWindowTitleBarRgn, &bar);
        // Ten pixels down and halfway across, which keeps the point away from the boxes at the
        // ends of the bar.
        return Point{short(bar.top + 10), short((bar.left + bar.right) / 2)};
    }

    // Goes straight to the dispatcher without the event queue, so the click count is the one given
    // here and not one worked out from time and place. The status returned is the handlers'
    // answer: noErr when the hook took the click, eventNotHandledErr when it declined.
    static OSStatus SendMouseDown(Point where, UInt32 clicks, UInt32 modifiers, bool withPlace = true) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), 0, &event);
        // Left out on request, to show that a mouse-down without a location is declined.
        if (withPlace) SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof where, &where);
        SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
        OSStatus status = SendEventToEventTargetWithOptions(event, GetEventDispatcherTarget(), kEventTargetDontPropagate);
        ReleaseEvent(event);
        return status;
    }

    WindowRef fFront = nullptr;
    WindowRef fOther = nullptr;
    WindowRef fPlain = nullptr;
};

TEST_F(WindowHooks, ADoubleClickOnTheTitleBarCollapsesTheWindowAndIsTaken) {
    Point bar = TitleBarOf(fFront);
    HeadlessPresenter::Click(bar);
    HeadlessPresenter::Click(bar);
    EXPECT_EQ(Pump(), 1) << "the first click still reaches the program";
    EXPECT_TRUE(IsWindowCollapsed(fFront));
    EXPECT_FALSE(IsWindowCollapsed(fOther));
}

TEST_F(WindowHooks, ClicksApartInTimeOrPlaceAreSingleClicks) {
    Point bar = TitleBarOf(fFront);
    HeadlessPresenter::Click(bar);
    EXPECT_EQ(Pump(), 1);
    // Double-click time is in ticks of a sixtieth of a second and the clock takes nanoseconds.
    // Multiplying in 64 bits before dividing keeps the precision: 30 ticks would give 32 *
    // 1000000000 / 60 = 533333333. The two extra ticks put the next click past the limit.
    fClock.Advance(std::int64_t(GetDblTime() + 2) * 1000000000 / 60);
    HeadlessPresenter::Click(bar);
    // No time is added before this click, so the 20 pixels alone must keep it from pairing with
    // the one before.
    HeadlessPresenter::Click(Point{short(bar.v), short(bar.h + 20)});
    EXPECT_EQ(Pump(), 2);
    EXPECT_FALSE(IsWindowCollapsed(fFront));
}

TEST_F(WindowHooks, TheHookCollapsesOnlyOnADoubleClickInATitleBarWithACollapseBox) {
    struct Case {
        const char* what;
        WindowRef window;
        UInt32 clicks;
        UInt32 modifiers;
        bool inTitleBar;
        bool withPlace;
        OSStatus status;
        // The option row expects {true, true, false}: fPlain stays open even when the click is
        // meant for every window.
        std::vector<bool> collapsed; // front, other, plain
    } cases[] = {
        {"double click", fFront, 2, 0, true, true, noErr, {true, false, false}},
        {"option", fFront, 2, optionKey, true, true, noErr, {true, true, false}},
        {"triple click", fFront, 3, 0, true, true, eventNotHandledErr, {false, false, false}},
        {"single click", fFront, 1, 0, true, true, eventNotHandledErr, {false, false, false}},
        {"no collapse box", fPlain, 2, optionKey, true, true, eventNotHandledErr,
         {false, false, false}},
        {"content", fFront, 2, 0, false, true, eventNotHandledErr, {false, false, false}},
        {"no place", fFront, 2, 0, true, false, eventNotHandledErr, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowRef target = c.window;
        Rect content;
        GetWindowBounds(target, kWindowContentRgn, &content);
        Point where = c.inTitleBar ? TitleBarOf(target) : Point{short(content.top + 10), short(content.left + 10)};
        EXPECT_EQ(SendMouseDown(where, c.clicks, c.modifiers, c.withPlace), c.status);
        EXPECT_EQ((std::vector<bool>{bool(IsWindowCollapsed(fFront)), bool(IsWindowCollapsed(fOther)),
                                     bool(IsWindowCollapsed(fPlain))}),
                  c.collapsed);
        // Opens the windows again, so that each row starts with none collapsed.
        for (WindowRef w : {fFront, fOther, fPlain}) CollapseWindow(w, false);
    }
}

TEST_F(WindowHooks, InstallingAgainKeepsOneHook) {
    // SetUp has already installed the hook, so this is a repeat and must still report success.
    EXPECT_EQ(UWindowEvents::InstallTitleBarHooks(), noErr);
    EXPECT_EQ(SendMouseDown(TitleBarOf(fFront), 2, 0), noErr);
    EXPECT_TRUE(IsWindowCollapsed(fFront));
}

// The defaults stay in place for a parameter the event lacks, since Receive stores what it finds
// and does not stop at a missing one.
struct Received {
    UInt32 kind = 0;
    EventTime time = 0;
    WindowRef direct = nullptr;
    bool hasPlace = false;
    Point place{};
    UInt32 modifiers = 0;
};

OSStatus Receive(EventHandlerCallRef, EventRef event, void* data) {
    auto* seen = static_cast<std::vector<Received>*>(data);
    Received r;
    r.kind = GetEventKind(event);
    r.time = GetEventTime(event);
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof r.direct, nullptr, &r.direct);
    r.hasPlace = GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof r.place, nullptr,
                                   &r.place) == noErr;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof r.modifiers, nullptr,
                      &r.modifiers);
    seen->push_back(r);
    // Declining lets the event travel on from the window to the application, which is how one send
    // can be recorded in both lists.
    return eventNotHandledErr;
}

TEST_F(WindowHooks, ASyntheticWindowEventCarriesTheWindowThePlaceAndTheModifiers) {
    std::vector<Received> atWindow, atApplication;
    const EventTypeSpec zoom{kEventClassWindow, kEventWindowZoom};
    InstallEventHandler(GetWindowEventTarget(fOther), &Receive, 1, &zoom, &atWindow, nullptr);
    EventHandlerRef appHandler = nullptr;
    InstallApplicationEventHandler(&Receive, 1, &zoom, &atApplication, &appHandler);

    Point mouse{40, 50};
    // The result is 0 although both handlers answer eventNotHandledErr.
    EXPECT_EQ(UWindowEvents::SendWindowEvent(fOther, kEventWindowZoom, 12.5, &mouse, shiftKey, 0), 0);
    EXPECT_EQ(UWindowEvents::SendWindowEvent(fOther, kEventWindowZoom, 0, nullptr, 0, kEventTargetDontPropagate), 0);
    // The application's target outlives this test while atApplication is a local, so the handler
    // must go. It goes before the ASSERT below, which could leave the function early.
    RemoveEventHandler(appHandler);

    ASSERT_EQ(atWindow.size(), 2u);
    EXPECT_EQ(atWindow[0].direct, fOther);
    EXPECT_EQ(atWindow[0].time, 12.5);
    EXPECT_TRUE(atWindow[0].hasPlace);
    EXPECT_EQ(atWindow[0].place.v, 40);
    EXPECT_EQ(atWindow[0].place.h, 50);
    EXPECT_EQ(atWindow[0].modifiers, UInt32(shiftKey));
    // Comparing exactly relies on the fixture's clock standing still between the send and this
    // line.
    EXPECT_EQ(atWindow[1].time, GetCurrentEventTime()) << "0 is now";
    EXPECT_FALSE(atWindow[1].hasPlace);
    EXPECT_EQ(atApplication.size(), 1u) << "the second was not to go further than the window";
}

} // namespace
