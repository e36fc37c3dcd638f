// The Carbon events the Window Manager sends a window's handlers: bounds
// changes as they happen, update and activation as the event loop reaches
// them (and what the loop then still answers), constrain when the screens
// change, a sheet button's command, and keeping a window on the screen.
#include "ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/controls/Controls.h"
#include "carbon/views/ControlDefinitions.h"
#include "carbon/dialogs/StandardAlerts.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"

#include <vector>

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// One event as a handler saw it.
struct Seen {
    UInt32 eventClass;
    UInt32 kind;
    // This and the fields below keep their zeros when an event does not carry the parameter.
    UInt32 attributes = 0;
    Rect previous{};
    Rect current{};
    UInt32 command = 0;
};

// Notes every window and command event of one window; answers not handled
// unless told to take the kinds in takes. During an update it notes what the
// port would draw.
struct Recorder {
    WindowRef window = nullptr;
    std::vector<UInt32> takes;
    std::vector<Seen> seen;
    EventHandlerRef ref = nullptr;

    // Filters by class, so window and command events can be checked apart, each in the order they
    // came.
    std::vector<UInt32> Kinds(UInt32 eventClass = kEventClassWindow) const {
        std::vector<UInt32> kinds;
        for (const Seen& s : seen)
            if (s.eventClass == eventClass) kinds.push_back(s.kind);
        return kinds;
    }
};

// The handler behind every Watch; data is the Recorder the events are noted in. Answering not
// handled lets the event go on to other handlers and the program, so watching a window does not
// change what happens to it.
OSStatus Record(EventHandlerCallRef, EventRef event, void* data) {
    auto* recorder = static_cast<Recorder*>(data);
    Seen s{GetEventClass(event), GetEventKind(event)};
    GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof s.attributes, nullptr, &s.attributes);
    GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof s.previous, nullptr,
                      &s.previous);
    GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof s.current, nullptr,
                      &s.current);
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr)
        s.command = command.commandID;
    recorder->seen.push_back(s);
    // Only the kind is compared, not the class; the event is noted above whether it is taken or
    // not.
    for (UInt32 kind : recorder->takes)
        if (kind == s.kind) return noErr;
    return eventNotHandledErr;
}

constexpr EventTypeSpec kWindowKinds[] = {
    {kEventClassWindow, kEventWindowUpdate},        {kEventClassWindow, kEventWindowDrawContent},
    {kEventClassWindow, kEventWindowActivated},     {kEventClassWindow, kEventWindowDeactivated},
    {kEventClassWindow, kEventWindowBoundsChanged}, {kEventClassWindow, kEventWindowConstrain},
    {kEventClassCommand, kEventCommandProcess},
};

class WindowEvents : public ModelTest {
protected:
    // The recorders are deleted last. Putting the screens back can send constrain events to
    // windows that are still open, and Record writes through the Recorder pointer it was installed
    // with.
    void TearDown() override {
        RemoveAddedScreens();
        SetMainScreenSize(1280, 800);
        ModelTest::TearDown();
        for (Recorder* r : fRecorders) delete r;
    }

    // Each recorder is allocated on its own because the handler keeps its address, which must not
    // move when fRecorders grows. The reference stays good until TearDown, even after the window
    // is disposed of.
    Recorder& Watch(WindowRef window, std::vector<UInt32> takes = {}) {
        auto* recorder = new Recorder;
        recorder->window = window;
        recorder->takes = std::move(takes);
        fRecorders.push_back(recorder);
        // EXPECT, not ASSERT, as a fatal assertion cannot be used in a function that returns a
        // value.
        EXPECT_EQ(InstallEventHandler(GetWindowEventTarget(window), Record, std::size(kWindowKinds), kWindowKinds,
                                      recorder, &recorder->ref),
                  noErr);
        return *recorder;
    }

    // What the event loop answers the program until the queue is empty.
    static std::vector<EventRecord> Loop() {
        // With a sleep of 0 WaitNextEvent does not wait for more. The Carbon handlers run inside
        // that call, so an event a handler took is missing from the result.
        std::vector<EventRecord> events;
        EventRecord e;
        while (WaitNextEvent(everyEvent, &e, 0, nullptr)) events.push_back(e);
        return events;
    }

    static std::vector<EventKind> KindsOf(const std::vector<EventRecord>& events) {
        std::vector<EventKind> kinds;
        for (const EventRecord& e : events) kinds.push_back(e.what);
        return kinds;
    }

    std::vector<Recorder*> fRecorders;
};

// Content bounds 300 wide and 200 high, in global coordinates.
constexpr Rect kBounds{100, 100, 300, 400};

// --- Bounds changed

TEST_F(WindowEvents, EveryChangeOfTheBoundsIsToldOnceAsItHappens) {
    // The lambdas capture nothing, which lets them convert to a plain function pointer.
    struct Case {
        const char* what;
        void (*change)(WindowRef);
        UInt32 attributes;
        Rect current;
    };
    // Rects are top, left, bottom, right, but MoveWindow and SizeWindow take the horizontal value
    // first: moving to 150, 120 gives top 120 and left 150, and a size of 500, 250 gives right 600
    // and bottom 350. The zoomed content starts at 44, below 22 rows of menu bar and 22 of title
    // bar.
    const Case cases[] = {
        {"MoveWindow", [](WindowRef w) { MoveWindow(w, 150, 120, false); }, kWindowBoundsChangeOriginChanged,
         Rect{120, 150, 320, 450}},
        {"SizeWindow", [](WindowRef w) { SizeWindow(w, 500, 250, true); }, kWindowBoundsChangeSizeChanged,
         Rect{100, 100, 350, 600}},
        {"SetWindowBounds",
         [](WindowRef w) {
             Rect r{50, 60, 150, 260};
             SetWindowBounds(w, kWindowContentRgn, &r);
         },
         kWindowBoundsChangeOriginChanged | kWindowBoundsChangeSizeChanged, Rect{50, 60, 150, 260}},
        {"ZoomWindow", [](WindowRef w) { ZoomWindow(w, inZoomOut, false); },
         kWindowBoundsChangeZoom | kWindowBoundsChangeOriginChanged | kWindowBoundsChangeSizeChanged,
         Rect{44, 0, 800, 1280}},
        {"DragWindow",
         [](WindowRef w) {
             // The mouse's path is set up first, since DragWindow follows the drag to its end
             // before it returns. A Point is v, h: from (90, 200) to (100, 230) is 10 down and 30
             // right, so the top goes from 100 to 110 and the left from 100 to 130.
             HeadlessPresenter::Drag(Point{90, 200}, Point{100, 230});
             DragWindow(w, Point{90, 200}, nullptr);
         },
         kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged, Rect{110, 130, 310, 430}},
        {"ResizeWindow",
         [](WindowRef w) {
             // Again 10 down and 30 right, but now only the bottom and right follow: 300 becomes
             // 310 and 400 becomes 430.
             HeadlessPresenter::Drag(Point{295, 395}, Point{305, 425});
             ResizeWindow(w, Point{295, 395}, nullptr, nullptr);
         },
         kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged, Rect{100, 100, 310, 430}},
    };
    for (const Case& c : cases) {
        // A new window for each case, so that the previous bounds are kBounds every time.
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
        Recorder& r = Watch(w);
        c.change(w);
        // The whole list is compared, so a change of both origin and size may not come as two
        // events. It is an ASSERT because seen[0] is read next.
        ASSERT_EQ(r.Kinds(), (std::vector<UInt32>{kEventWindowBoundsChanged})) << c.what;
        EXPECT_EQ(r.seen[0].attributes, c.attributes) << c.what;
        EXPECT_TRUE(Same(r.seen[0].previous, kBounds)) << c.what;
        EXPECT_TRUE(Same(r.seen[0].current, c.current)) << c.what;
        DisposeWindow(w);
        Drain();
    }
}

TEST_F(WindowEvents, BoundsThatStayTheSameTellNothing) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
    Recorder& r = Watch(w);
    MoveWindow(w, kBounds.left, kBounds.top, false);
    // The size kBounds already has.
    SizeWindow(w, 300, 200, true);
    // A width of 0 makes the whole call do nothing; the height of 50 is not taken either.
    SizeWindow(w, 0, 50, true);
    SetWindowBounds(w, kWindowContentRgn, &kBounds);
    ZoomWindow(w, inZoomIn, false); // not zoomed out
    EXPECT_TRUE(r.seen.empty());
}

// The handler of a size change finds the whole window to redraw.
TEST_F(WindowEvents, ASizeChangeWithAnUpdateIsInvalidBeforeTheHandlersHearOfIt) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
    ShowWindow(w);
    // Empties the update region that showing the window left, so whatever the handler finds
    // invalid comes from SizeWindow.
    BeginUpdate(w);
    EndUpdate(w);
    // Static because the handler must be a plain function pointer, so its lambda cannot capture a
    // local.
    static Rect invalid;
    EventHandlerRef ref = nullptr;
    const EventTypeSpec bounds{kEventClassWindow, kEventWindowBoundsChanged};
    InstallEventHandler(
        GetWindowEventTarget(w),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            RgnHandle update = NewRgn();
            // Read during the call, since the region has to be invalid by the time the handler
            // hears of the change.
            GetWindowRegion(static_cast<WindowRef>(data), kWindowUpdateRgn, update);
            GetRegionBounds(update, &invalid);
            DisposeRgn(update);
            return eventNotHandledErr;
        },
        1, &bounds, w, &ref);
    SizeWindow(w, 320, 240, true);
    // In global coordinates: 100 + 240 is 340 and 100 + 320 is 420. It is the whole content, not
    // just the strips that were added.
    EXPECT_TRUE(Same(invalid, (Rect{100, 100, 340, 420})));
}

// Without the live attribute the grow box only measures; with it the window
// follows the mouse, one bounds change for the drag's one step.
TEST_F(WindowEvents, GrowingSizesTheWindowOnlyWhenItResizesLive) {
    for (bool live : {false, true}) {
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
        if (live) ChangeWindowAttributes(w, kWindowLiveResizeAttribute, 0);
        Recorder& r = Watch(w);
        // 30 down and 60 right.
        HeadlessPresenter::Drag(Point{295, 395}, Point{325, 455});
        // Not a place on the screen but limits: top and left are the least height and width,
        // bottom and right the greatest. Both new sizes lie well inside them.
        Rect limits{100, 100, 1000, 1000};
        long size = GrowWindow(w, Point{295, 395}, &limits);
        // The height is in the high word and the width in the low one: 200 + 30 is 230 and 300 +
        // 60 is 360. The answer is the same whether or not the window followed the mouse.
        EXPECT_EQ(size, long((230 << 16) | 360)) << live;
        Rect content;
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_EQ(content.right - content.left, live ? 360 : 300);
        ASSERT_EQ(r.seen.size(), live ? 1u : 0u);
        if (live) {
            EXPECT_EQ(r.seen[0].attributes, kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged);
        }
        DisposeWindow(w);
        Drain();
    }
}

// --- Update

TEST_F(WindowEvents, TheLoopHandsOnAnUpdateOnlyWhileNoHandlerTookItAndSomethingIsLeftToDraw) {
    struct Case {
        const char* what;
        bool takes;
        bool drawsInHandler;
        size_t updatesAnswered;
    };
    // The first update reaches the program, as no handler took it and the part is still invalid.
    // The second does not, because a handler took it, though nothing was drawn. In the third the
    // handler answers not handled, but its BeginUpdate and EndUpdate emptied the update region, so
    // nothing is left to hand on.
    const Case cases[] = {
        {"left alone", false, false, 1},
        {"taken", true, false, 0},
        {"drawn, then left", false, true, 0},
    };
    for (const Case& c : cases) {
        WindowRef w = NewWindow(kDocumentWindowClass, 0, kBounds);
        ShowWindow(w);
        // Showing the window makes events of its own; they are cleared before the recorder is
        // installed so that they are not counted.
        Drain();
        Recorder& r = Watch(w, c.takes ? std::vector<UInt32>{kEventWindowUpdate} : std::vector<UInt32>{});
        static WindowRef drawn;
        // Set anew for each case, since the handler below can only see a static; null tells it not
        // to draw.
        drawn = c.drawsInHandler ? w : nullptr;
        EventHandlerRef drawer = nullptr;
        const EventTypeSpec update{kEventClassWindow, kEventWindowUpdate};
        InstallEventHandler(
            GetWindowEventTarget(w),
            [](EventHandlerCallRef, EventRef, void*) -> OSStatus {
                if (drawn) {
                    BeginUpdate(drawn);
                    EndUpdate(drawn);
                }
                return eventNotHandledErr;
            },
            1, &update, nullptr, &drawer);
        Rect part{10, 10, 20, 20};
        InvalWindowRect(w, &part);
        std::vector<EventRecord> answered = Loop();
        // Nobody draws in the first case, yet the loop ends after one update: a part left invalid
        // is not answered over and over.
        EXPECT_EQ(answered.size(), c.updatesAnswered) << c.what;
        EXPECT_EQ(r.Kinds(), (std::vector<UInt32>{kEventWindowUpdate})) << c.what;
        RemoveEventHandler(drawer);
        DisposeWindow(w);
        Drain();
    }
}

TEST_F(WindowEvents, AWindowItsOwnUpdateHandlerDisposedOfIsHandedOnNoMore) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, kBounds);
    ShowWindow(w);
    Loop();
    EventHandlerRef ref = nullptr;
    const EventTypeSpec update{kEventClassWindow, kEventWindowUpdate};
    InstallEventHandler(
        GetWindowEventTarget(w),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            // The window goes while its own event is being handled, and not handled would normally
            // pass the update on to the program. The loop therefore has to find out that the
            // window is gone before it answers.
            DisposeWindow(static_cast<WindowRef>(data));
            return eventNotHandledErr;
        },
        1, &update, w, &ref);
    Rect part{10, 10, 20, 20};
    InvalWindowRect(w, &part);
    EXPECT_TRUE(Loop().empty());
    EXPECT_EQ(GetWindowList(), nullptr);
}

// The standard handler draws through draw content, once, and only what is
// invalid; the program gets no update event after it.
TEST_F(WindowEvents, TheStandardHandlerDrawsAnUpdateThroughDrawContent) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, kBounds);
    ShowWindow(w);
    Loop();
    static Rect visible;
    EventHandlerRef ref = nullptr;
    const EventTypeSpec draw{kEventClassWindow, kEventWindowDrawContent};
    InstallEventHandler(
        GetWindowEventTarget(w),
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            RgnHandle vis = NewRgn();
            // Taken while the content is being drawn, when the update has narrowed the port's
            // visible region to the invalid part.
            GetPortVisibleRegion(GetWindowPort(static_cast<WindowRef>(data)), vis);
            GetRegionBounds(vis, &visible);
            DisposeRgn(vis);
            return noErr;
        },
        1, &draw, w, &ref);
    // Installed after the draw handler, so it is called first. Behind it, the recorder would miss
    // the draw content event, which the draw handler ends with noErr.
    Recorder& r = Watch(w);
    Rect part{10, 20, 30, 40};
    InvalWindowRect(w, &part);
    EXPECT_TRUE(Loop().empty());
    EXPECT_EQ(r.Kinds(), (std::vector<UInt32>{kEventWindowUpdate, kEventWindowDrawContent}));
    EXPECT_TRUE(Same(visible, part));
    RgnHandle update = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, update);
    // The draw handler neither draws nor calls BeginUpdate, so it is the standard handler that
    // validates the window.
    EXPECT_TRUE(EmptyRgn(update));
    DisposeRgn(update);
}

// --- Activation

TEST_F(WindowEvents, TheLoopSendsActivationBeforeHandingItOn) {
    WindowRef a = NewWindow(kDocumentWindowClass, 0, kBounds);
    WindowRef b = NewWindow(kDocumentWindowClass, 0, Rect{150, 150, 350, 450});
    ShowWindow(a);
    ShowWindow(b);
    Loop();
    Recorder& ra = Watch(a);
    Recorder& rb = Watch(b, {kEventWindowActivated});
    // Showing b left a active; it is this call that swaps them, which gives each window one event.
    SelectWindow(b);
    std::vector<EventRecord> answered = Loop();
    EXPECT_EQ(ra.Kinds(), (std::vector<UInt32>{kEventWindowDeactivated}));
    EXPECT_EQ(rb.Kinds(), (std::vector<UInt32>{kEventWindowActivated}));
    // a's handler left its deactivation to the program; b's took its own.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].what, activateEvt);
    EXPECT_EQ(GetWindowFromEventMessage(answered[0].message), a);
    // An activateEvt with activeFlag clear is a deactivation.
    EXPECT_FALSE(answered[0].modifiers & activeFlag);
}

// b came forward and went behind again before the loop looked: only what
// still holds reaches anyone.
TEST_F(WindowEvents, AnActivationThatNoLongerHoldsIsDropped) {
    WindowRef a = NewWindow(kDocumentWindowClass, 0, kBounds);
    WindowRef b = NewWindow(kDocumentWindowClass, 0, Rect{150, 150, 350, 450});
    ShowWindow(a);
    ShowWindow(b);
    Loop();
    Recorder& ra = Watch(a);
    Recorder& rb = Watch(b);
    SelectWindow(b);
    // Undoes the swap before any event is fetched. The deactivation of a and the activation of b
    // that the first call brought about must not be seen; each window hears only of its final
    // state.
    SelectWindow(a);
    std::vector<EventRecord> answered = Loop();
    EXPECT_EQ(ra.Kinds(), (std::vector<UInt32>{kEventWindowActivated}));
    EXPECT_EQ(rb.Kinds(), (std::vector<UInt32>{kEventWindowDeactivated}));
    // Neither recorder takes anything, so both events go on to the program.
    EXPECT_EQ(KindsOf(answered), (std::vector<EventKind>{activateEvt, activateEvt}));
}

// The standard handler dims the views of a window that goes behind and
// brings them back with it; the program still hears of both.
TEST_F(WindowEvents, TheStandardHandlerActivatesTheViewsWithTheirWindow) {
    constexpr WindowAttributes kAttributes = kWindowStandardHandlerAttribute | kWindowCompositingAttribute;
    WindowRef a = NewWindow(kDocumentWindowClass, kAttributes, kBounds);
    WindowRef b = NewWindow(kDocumentWindowClass, kAttributes, Rect{150, 150, 350, 450});
    ControlRef buttons[2] = {};
    // Relative to each window's content, so one frame serves both buttons.
    const Rect frame{10, 10, 30, 90};
    ASSERT_EQ(CreatePushButtonControl(a, &frame, CFSTR("A"), &buttons[0]), noErr);
    ASSERT_EQ(CreatePushButtonControl(b, &frame, CFSTR("B"), &buttons[1]), noErr);
    ShowWindow(a);
    ShowWindow(b);
    Loop();
    SelectWindow(b);
    EXPECT_EQ(KindsOf(Loop()), (std::vector<EventKind>{activateEvt, activateEvt}));
    EXPECT_FALSE(IsControlActive(buttons[0]));
    EXPECT_TRUE(IsControlActive(buttons[1]));
    SelectWindow(a);
    Loop();
    EXPECT_TRUE(IsControlActive(buttons[0]));
    EXPECT_FALSE(IsControlActive(buttons[1]));
}

// --- Constrain

TEST_F(WindowEvents, EveryChangeOfTheScreensAsksEveryWindowToConstrainItself) {
    WindowRef shown = NewWindow(kDocumentWindowClass, 0, kBounds);
    // Never shown, yet it has to be asked like the visible one.
    WindowRef hidden = NewWindow(kDocumentWindowClass, 0, Rect{500, 500, 600, 600});
    ShowWindow(shown);
    Recorder& rs = Watch(shown);
    Recorder& rh = Watch(hidden);
    // Setting the size the screen already has is no change and sends nothing.
    SetMainScreenSize(1280, 800); // as it is
    EXPECT_TRUE(rs.seen.empty());
    // Three real changes follow: a new size, a screen added to the right of the main one, and its
    // removal. The second removal finds nothing to remove and must stay silent.
    SetMainScreenSize(1024, 768);
    AddScreen(Rect{0, 1024, 768, 2048});
    RemoveAddedScreens();
    RemoveAddedScreens(); // none left
    // Parentheses make three copies of the kind; braces would make a list of two numbers.
    const std::vector<UInt32> three(3, kEventWindowConstrain);
    EXPECT_EQ(rs.Kinds(), three);
    EXPECT_EQ(rh.Kinds(), three);
}

TEST_F(WindowEvents, ConstrainingKeepsTheRegionOnTheScreen) {
    // The top 22 rows are left out for the menu bar, which leaves 778 for a window.
    const Rect screen{22, 0, 800, 1280};
    struct Case {
        const char* what;
        Rect content;
        WindowRegionCode region;
        // With partial allowed, a window at 1200 to 1500 stays, as 80 columns of it are on the
        // screen. One at 2000 to 2300 shows nothing and is brought wholly back, to 980 to 1280.
        WindowConstrainOptions options;
        Rect expected;
    };
    // The structure starts 22 above the content. Content at top 10 puts the title bar at -12;
    // moved to 22, it leaves the content at 44. Content from 30 to 1030 makes a structure 1022
    // high, more than the 778 there are, so it stays unless told to move regardless or to shrink,
    // which ends it at 800. The title bar from -100 to 1400 is cut to the screen's 1280 columns.
    const Case cases[] = {
        {"on the screen", Rect{100, 100, 300, 400}, kWindowStructureRgn, 0, Rect{100, 100, 300, 400}},
        {"beyond the right", Rect{100, 1200, 300, 1500}, kWindowStructureRgn, 0, Rect{100, 980, 300, 1280}},
        {"under the menu bar", Rect{10, 100, 210, 400}, kWindowTitleBarRgn, 0, Rect{44, 100, 244, 400}},
        {"too tall, left", Rect{30, 100, 1030, 400}, kWindowStructureRgn, 0, Rect{30, 100, 1030, 400}},
        {"too tall, moved anyway", Rect{30, 100, 1030, 400}, kWindowStructureRgn,
         kWindowConstrainMoveRegardlessOfFit, Rect{44, 100, 1044, 400}},
        {"too tall, shrunk", Rect{30, 100, 1030, 400}, kWindowStructureRgn, kWindowConstrainMayResize,
         Rect{44, 100, 800, 400}},
        {"title bar too wide, shrunk", Rect{100, -100, 300, 1400}, kWindowTitleBarRgn,
         kWindowConstrainMayResize | kWindowConstrainMoveRegardlessOfFit, Rect{100, 0, 300, 1280}},
        {"partly on, allowed", Rect{100, 1200, 300, 1500}, kWindowDragRgn, kWindowConstrainAllowPartial,
         Rect{100, 1200, 300, 1500}},
        {"wholly off, partial allowed", Rect{100, 2000, 300, 2300}, kWindowDragRgn, kWindowConstrainAllowPartial,
         Rect{100, 980, 300, 1280}},
    };
    for (const Case& c : cases) {
        WindowRef w = NewWindow(kDocumentWindowClass, 0, c.content);
        Rect structure;
        // The first call only works out the structure it would give; the window must not move
        // until the second call, made without the calculating option.
        ASSERT_EQ(ConstrainWindowToScreen(w, c.region, c.options | kWindowConstrainCalcOnly, &screen, &structure),
                  noErr);
        Rect content;
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_TRUE(Same(content, c.content)) << c.what << ": only calculated";
        ASSERT_EQ(ConstrainWindowToScreen(w, c.region, c.options, &screen, nullptr), noErr);
        GetWindowBounds(w, kWindowContentRgn, &content);
        EXPECT_TRUE(Same(content, c.expected))
            << c.what << ": " << content.top << " " << content.left << " " << content.bottom << " " << content.right;
        // The calculated structure is held against the content expected after the real move, so
        // the two calls have to agree.
        EXPECT_EQ(structure.top, c.expected.top - 22) << c.what;
        EXPECT_EQ(structure.left, c.expected.left) << c.what;
        DisposeWindow(w);
    }
}

// Without a screen given, the screen that shows the most of the window.
TEST_F(WindowEvents, ConstrainingFindsTheScreenTheWindowIsMostlyOn) {
    // A second screen to the right of the main one, 1280 wide and 1024 high.
    AddScreen(Rect{0, 1280, 1024, 2560});
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{900, 1400, 1100, 1700});
    ASSERT_EQ(ConstrainWindowToScreen(w, kWindowStructureRgn, 0, nullptr, nullptr), noErr);
    Rect content;
    GetWindowBounds(w, kWindowContentRgn, &content);
    // The window is wholly on the second screen, whose bottom is 1024. Its own bottom was 1100, so
    // it moves up by 76 and its top goes from 900 to 824.
    EXPECT_TRUE(Same(content, (Rect{824, 1400, 1024, 1700})));
    EXPECT_EQ(ConstrainWindowToScreen(nullptr, kWindowStructureRgn, 0, nullptr, nullptr), errInvalidWindowRef);
}

// --- Commands

// Headless, the refusing user's answer (the default button, as the sheet has
// no cancel button set) is chosen as the sheet is shown; a later click finds
// the choice made.
TEST_F(WindowEvents, TheButtonChosenOnASheetIsSentOnceToTheWindowItIsShownOn) {
    WindowRef doc = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kBounds);
    ShowWindow(doc);
    Recorder& r = Watch(doc);
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    params.cancelText = CFSTR("Cancel");
    DialogRef sheet = nullptr;
    // The command goes to the document window's target, where the recorder listens, not to the
    // sheet's own.
    ASSERT_EQ(CreateStandardSheet(kAlertNoteAlert, CFSTR("Sheet"), nullptr, &params, GetWindowEventTarget(doc),
                                  &sheet),
              noErr);
    ASSERT_EQ(ShowSheetWindow(GetDialogWindow(sheet), doc), noErr);
    ControlRef second = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(sheet, 2, &second), noErr);
    // Were this click still heard, it would send a second command, and the list checked next would
    // hold two.
    HIViewSimulateClick(second, kControlButtonPart, 0, nullptr);
    ASSERT_EQ(r.Kinds(kEventClassCommand), (std::vector<UInt32>{kEventCommandProcess}));
    // The last event of either class, so no window event may follow the command on the document
    // window.
    EXPECT_EQ(r.seen.back().command, UInt32(kHICommandOK));
    HideSheetWindow(GetDialogWindow(sheet));
    DisposeDialog(sheet);
}

} // namespace
