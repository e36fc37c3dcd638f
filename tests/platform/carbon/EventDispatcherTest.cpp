// The event dispatcher target: the loop offers it every click with its
// place, modifiers and click count before the program reads the click; a
// handler that takes it keeps it from the program. And the collapse events
// every window answers, standard handler or not.
#include "ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/EventDispatcher.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"

#include <vector>

namespace {

// What one mouse-down carried, copied out so that the tests can look at it after the event is
// gone.
struct Offered {
    UInt32 clicks;
    Point where;
    UInt32 modifiers;
};

// Shared between the handler and the tests: the handler appends to the list and reads the flag
// anew at each click.
struct Dispatcher {
    std::vector<Offered> offered;
    bool take = false;
};

// The record starts zeroed, so a parameter the event lacks reads as 0. The click is noted before
// the answer is chosen, so taken clicks are in the list too.
OSStatus Offer(EventHandlerCallRef, EventRef event, void* data) {
    auto* d = static_cast<Dispatcher*>(data);
    Offered o{};
    GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof o.clicks, nullptr, &o.clicks);
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof o.where, nullptr, &o.where);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof o.modifiers, nullptr,
                      &o.modifiers);
    d->offered.push_back(o);
    return d->take ? noErr : eventNotHandledErr;
}

class EventDispatcher : public ModelTest {
protected:
    // The base fixture is set up first and torn down last, so the handler is installed and removed
    // within its life.
    void SetUp() override {
        ModelTest::SetUp();
        const EventTypeSpec mouseDown{kEventClassMouse, kEventMouseDown};
        ASSERT_EQ(InstallEventHandler(GetEventDispatcherTarget(), &Offer, 1, &mouseDown, &fDispatcher, &fHandler),
                  noErr);
        // Whatever the case before left as the last click.
        fClock.Advance(std::int64_t(GetDblTime() + 2) * 1000000000 / 60);
    }
    void TearDown() override {
        RemoveEventHandler(fHandler);
        ModelTest::TearDown();
    }

    // The mouse-downs the program was handed.
    static int Pump() {
        // A wait of 0 ticks returns false once nothing is left to read, which ends the loop.
        // Events of other kinds are taken off the queue as well but not counted.
        int clicks = 0;
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) clicks += e.what == mouseDown;
        return clicks;
    }

    std::vector<UInt32> Counts() const {
        std::vector<UInt32> counts;
        for (const Offered& o : fDispatcher.offered) counts.push_back(o.clicks);
        return counts;
    }

    Dispatcher fDispatcher;
    EventHandlerRef fHandler = nullptr;
};

TEST_F(EventDispatcher, ClicksCloseInTimeAndPlaceCountUp) {
    // The first number moves the click sideways from 300; the second is the time since the click
    // before it.
    struct Click {
        short dh;
        std::int64_t ticksLater;
    };
    // The triple click lands at 300, 302 and 298, so its last two are 4 apart and still count
    // together, while 5 apart starts again at 1. A gap of exactly the double-click time still
    // counts; two ticks more do not.
    struct Case {
        const char* what;
        std::vector<Click> clicks;
        std::vector<UInt32> counts;
    } cases[] = {
        {"triple", {{0, 0}, {2, 10}, {-2, 20}}, {1, 2, 3}},
        {"too slow", {{0, 0}, {0, GetDblTime() + 2}}, {1, 1}},
        {"just in time", {{0, 0}, {0, GetDblTime()}}, {1, 2}},
        {"too far", {{0, 0}, {5, 0}}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fDispatcher.offered.clear();
        // Moves past the double-click time so that each case starts at 1. With 30 ticks this is 32
        // * 1000000000 / 60 = 533333333 nanoseconds; the product needs 64 bits, and dividing last
        // loses the least.
        fClock.Advance(std::int64_t(GetDblTime() + 2) * 1000000000 / 60);
        for (const Click& click : c.clicks) {
            fClock.Advance(click.ticksLater * 1000000000 / 60);
            HeadlessPresenter::Click(Point{300, short(300 + click.dh)}, shiftKey);
            // Each click is read before the clock moves on, so the loop offers it at its own time.
            Pump();
        }
        EXPECT_EQ(Counts(), c.counts);
    }
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // offered.
    ASSERT_FALSE(fDispatcher.offered.empty());
    EXPECT_EQ(fDispatcher.offered.back().where.v, 300);
    EXPECT_EQ(fDispatcher.offered.back().modifiers & shiftKey, UInt32(shiftKey));
}

// What views are handed of a click (the mouse-down their parents
// intercept) counts as the loop counted it.
TEST_F(EventDispatcher, ViewsSeeTheCountOfTheLastClickWhereItWas) {
    for (int i = 0; i < 2; ++i) {
        HeadlessPresenter::Click(Point{400, 400}, 0);
        Pump();
    }
    // A point 2 away in both directions still belongs to the double click; one 40 to the side
    // counts as a single click.
    EXPECT_EQ(carbon_internal::ClickCountAt(Point{400, 400}), 2u);
    EXPECT_EQ(carbon_internal::ClickCountAt(Point{402, 398}), 2u);
    EXPECT_EQ(carbon_internal::ClickCountAt(Point{400, 440}), 1u);
}

TEST_F(EventDispatcher, ATakenClickNeverReachesTheProgram) {
    HeadlessPresenter::Click(Point{300, 300});
    EXPECT_EQ(Pump(), 1);
    fDispatcher.take = true;
    // The clock has not moved since the first click, so this one counts as 2 in the handler's list
    // even though the program never sees it.
    HeadlessPresenter::Click(Point{300, 300});
    EXPECT_EQ(Pump(), 0);
    EXPECT_EQ(Counts(), (std::vector<UInt32>{1, 2}));
}

// Answering noErr claims the event without collapsing anything, which keeps the window as it is.
OSStatus Refuse(EventHandlerCallRef, EventRef, void*) { return noErr; }

TEST_F(EventDispatcher, EveryWindowCollapsesOnAskingUnlessAHandlerTakesIt) {
    WindowRef plain = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 100, 200, 200});
    WindowRef standard = NewWindow(kDocumentWindowClass,
                                   kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute,
                                   Rect{100, 300, 200, 400});
    WindowRef noBox = NewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, Rect{300, 100, 400, 200});
    WindowRef hidden = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{300, 300, 400, 400});
    WindowRef refusing = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{500, 100, 600, 200});
    // The hidden window is left out on purpose: collapsing all must pass over it.
    for (WindowRef w : {plain, standard, noBox, refusing}) ShowWindow(w);
    const EventTypeSpec collapse{kEventClassWindow, kEventWindowCollapse};
    InstallEventHandler(GetWindowEventTarget(refusing), &Refuse, 1, &collapse, nullptr, nullptr);

    // The event is released here after sending, so callers deal only with the status.
    auto send = [](WindowRef w, UInt32 kind) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), 0, &event);
        OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(w));
        ReleaseEvent(event);
        return status;
    };
    for (WindowRef w : {plain, standard, refusing}) {
        EXPECT_EQ(send(w, kEventWindowCollapse), noErr);
        // All three sends answer noErr, so only the window's state tells a collapse from a handler
        // that took the event.
        EXPECT_EQ(bool(IsWindowCollapsed(w)), w != refusing);
        // Opened again so that the collapse of all windows below starts from open ones.
        CollapseWindow(w, false);
    }
    // Sent to a window that cannot collapse itself, yet the others follow. The refusing window
    // collapses too, because its handler is installed for the single collapse only.
    EXPECT_EQ(send(noBox, kEventWindowCollapseAll), noErr);
    struct Expect {
        WindowRef w;
        bool collapsed;
    } expected[] = {{plain, true}, {standard, true}, {noBox, false}, {hidden, false}, {refusing, true}};
    for (const Expect& e : expected) EXPECT_EQ(bool(IsWindowCollapsed(e.w)), e.collapsed);
}

} // namespace
