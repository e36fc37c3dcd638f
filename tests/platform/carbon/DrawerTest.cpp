// Drawers: where they stand on each edge, their states and the events that
// mark them, opening and closing through the event loop, following the
// parent's moves and activation, and surviving the parent or themselves
// being disposed of midway. Window transitions and the screen a window is on
// are tested here too, as drawers are what move windows that way.
#include "ModelFixture.h"

#include "carbon/windows/Drawers.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowTransitions.h"

#include <string>
#include <vector>

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Prints the fields in the order a Rect initializer takes them, top, left, bottom, right, so a
// failure's output can be set beside the expected value as it stands.
std::string Show(const Rect& r) {
    return "(" + std::to_string(r.top) + ", " + std::to_string(r.left) + ", " + std::to_string(r.bottom) + ", " +
           std::to_string(r.right) + ")";
}

// One event a window's handler saw, with what the drawer was then.
struct Seen {
    std::string who;
    UInt32 kind;
    // The state and visibility are as they were while the handler ran, which the finished call no
    // longer shows.
    WindowDrawerState state = 0;
    bool visible = false;
    // Stays null when the event carries no window as its direct object, so a comparison with the
    // drawer then fails.
    WindowRef direct = nullptr;
};

// One log serves all the listeners of a test, so its order is also the order between windows; the
// activation test relies on that.
struct Log {
    std::vector<Seen> seen;
    // Keeps the order of arrival and drops the other windows' events.
    std::vector<UInt32> Kinds(const std::string& who) const {
        std::vector<UInt32> kinds;
        for (const Seen& s : seen)
            if (s.who == who) kinds.push_back(s.kind);
        return kinds;
    }
};

// The handler's user data. Listen fills it by position, so the order of the fields matters there.
struct Listener {
    Log* log;
    std::string who;
    WindowRef window;
    // Disposes of the window on this kind, as a handler may.
    UInt32 disposeOn = 0;
};

// Records the event and returns eventNotHandledErr even after acting on it, so that listening does
// not keep the event from whoever handles it next.
OSStatus Note(EventHandlerCallRef, EventRef event, void* data) {
    auto* l = static_cast<Listener*>(data);
    Seen s{l->who, GetEventKind(event), GetDrawerState(l->window), bool(IsWindowVisible(l->window))};
    GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof s.direct, nullptr, &s.direct);
    // Recorded before the disposal below, so the event that ends a window is still in the log. The
    // listener itself belongs to the fixture and outlives its window.
    l->log->seen.push_back(s);
    if (l->disposeOn == s.kind) DisposeWindow(l->window);
    return eventNotHandledErr;
}

constexpr EventTypeSpec kNoted[] = {
    {kEventClassWindow, kEventWindowDrawerOpening}, {kEventClassWindow, kEventWindowDrawerOpened},
    {kEventClassWindow, kEventWindowDrawerClosing}, {kEventClassWindow, kEventWindowDrawerClosed},
    {kEventClassWindow, kEventWindowActivated},     {kEventClassWindow, kEventWindowDeactivated},
};

// Gives each test a document window and a drawer not yet attached to it. Only the parent is
// listened to from the start; a test that wants the drawer's events calls Listen for it.
class Drawers : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        fParent = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kParentContent);
        // 150 high and 200 wide. An open drawer keeps the dimension pointing away from its parent,
        // while the other is set by the parent's edge and the offsets.
        fDrawer = NewWindow(kDrawerWindowClass, 0, Rect{0, 0, 150, 200});
        Listen(fParent, "parent");
    }
    void TearDown() override {
        RemoveAddedScreens();
        ModelTest::TearDown();
    }

    // The handler is given a bare pointer to the listener, so each one is allocated on its own:
    // growing the vector moves the owning pointers but not the listeners.
    void Listen(WindowRef w, const std::string& who, UInt32 disposeOn = 0) {
        fListeners.push_back(std::make_unique<Listener>(Listener{&fLog, who, w, disposeOn}));
        InstallEventHandler(GetWindowEventTarget(w), &Note, std::size(kNoted), kNoted, fListeners.back().get(),
                            nullptr);
    }

    // Every event the loop has, each passed through the windows' handlers.
    static void Pump() {
        EventRecord e;
        // WaitNextEvent returns false once nothing is waiting; the second pass takes up whatever
        // became ready in the meantime.
        for (int pass = 0; pass < 2; ++pass)
            while (WaitNextEvent(everyEvent, &e, 0, nullptr)) {
            }
    }

    static Rect Content(WindowRef w) {
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }

    // 300 high and 400 wide, in global coordinates.
    static constexpr Rect kParentContent{300, 300, 600, 700};
    WindowRef fParent = nullptr;
    WindowRef fDrawer = nullptr;
    Log fLog;
    std::vector<std::unique_ptr<Listener>> fListeners;
};

// The parent's structure starts 22 above its content, at 278.
TEST_F(Drawers, StandsOutsideTheParentOnEachEdgeInsetByItsOffsets) {
    // With offsets 10 and 20, the left drawer runs from 300 + 10 = 310 to 600 - 20 = 580 and lies
    // 200 wide against the parent's left side, from 100 to 300. The top one ends at the
    // structure's top, 278, so it starts at 278 - 150 = 128, and spans 310 to 680 across.
    struct Case {
        OptionBits edge;
        Rect expected;
    } cases[] = {
        {kWindowEdgeLeft, {310, 100, 580, 300}},
        {kWindowEdgeRight, {310, 700, 580, 900}},
        {kWindowEdgeTop, {128, 310, 278, 680}},
        {kWindowEdgeBottom, {600, 310, 750, 680}},
    };
    ASSERT_EQ(SetDrawerParent(fDrawer, fParent), noErr);
    ASSERT_EQ(SetDrawerOffsets(fDrawer, 10, 20), noErr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // Opening stretches the drawer along the edge: the left case leaves it 270 high. Without
        // this the top and bottom cases would start from that height instead of 150.
        SizeWindow(fDrawer, 200, 150, false);
        ASSERT_EQ(OpenDrawer(fDrawer, c.edge, false), noErr);
        EXPECT_EQ(GetDrawerCurrentEdge(fDrawer), c.edge);
        EXPECT_TRUE(Same(Content(fDrawer), c.expected)) << Show(Content(fDrawer));
        // The next case needs a closed drawer, since opening one that is already open keeps its
        // old edge.
        ASSERT_EQ(CloseDrawer(fDrawer, false), noErr);
    }
}

// The parent's content is 300 high and the offsets take 400. The drawer would run from 300 + 200 =
// 500 to 600 - 200 = 400, so its end is held one pixel past its start, at 501.
TEST_F(Drawers, OffsetsTooLargeForTheParentLeaveAOnePixelDrawer) {
    SetDrawerParent(fDrawer, fParent);
    SetDrawerOffsets(fDrawer, 200, 200);
    OpenDrawer(fDrawer, kWindowEdgeRight, false);
    EXPECT_TRUE(Same(Content(fDrawer), Rect{500, 700, 501, 900})) << Show(Content(fDrawer));
    // A negative offset keeps the one it has; the open drawer moves at once.
    SetDrawerOffsets(fDrawer, kWindowOffsetUnchanged, 0);
    CGFloat leading = 0, trailing = 0;
    GetDrawerOffsets(fDrawer, &leading, &trailing);
    EXPECT_EQ(leading, 200);
    EXPECT_EQ(trailing, 0);
    // The leading offset still puts the top at 500; with no trailing offset the bottom is now the
    // parent's own, 600.
    EXPECT_TRUE(Same(Content(fDrawer), Rect{500, 700, 600, 900})) << Show(Content(fDrawer));
}

TEST_F(Drawers, TheDefaultEdgeIsThePreferredOneElseTheLeft) {
    SetDrawerParent(fDrawer, fParent);
    // Until it is first opened, the drawer has no actual edge and reports the default.
    EXPECT_EQ(GetDrawerCurrentEdge(fDrawer), kWindowEdgeDefault);
    OpenDrawer(fDrawer, kWindowEdgeDefault, false);
    EXPECT_EQ(GetDrawerCurrentEdge(fDrawer), kWindowEdgeLeft);
    // The edge is chosen at opening, so the drawer has to be closed before a new preference can
    // show.
    CloseDrawer(fDrawer, false);
    ASSERT_EQ(SetDrawerPreferredEdge(fDrawer, kWindowEdgeBottom), noErr);
    EXPECT_EQ(GetDrawerPreferredEdge(fDrawer), kWindowEdgeBottom);
    OpenDrawer(fDrawer, kWindowEdgeDefault, false);
    EXPECT_EQ(GetDrawerCurrentEdge(fDrawer), kWindowEdgeBottom);
}

TEST_F(Drawers, OpeningAndClosingAtOnceTellTheDrawerEachStep) {
    Listen(fDrawer, "drawer");
    SetDrawerParent(fDrawer, fParent);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosed);
    ASSERT_EQ(OpenDrawer(fDrawer, kWindowEdgeRight, false), noErr);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerOpen);
    EXPECT_TRUE(IsWindowVisible(fDrawer));
    // It stands just behind its parent.
    EXPECT_EQ(GetNextWindow(fParent), fDrawer);
    ASSERT_EQ(CloseDrawer(fDrawer, false), noErr);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosed);
    EXPECT_FALSE(IsWindowVisible(fDrawer));

    std::vector<Seen> steps;
    // The log also holds activations, whose kinds are numbered below the drawer events; this
    // comparison leaves them out.
    for (const Seen& s : fLog.seen)
        if (s.who == "drawer" && s.kind >= kEventWindowDrawerOpening) steps.push_back(s);
    // The drawer is still hidden when it hears that it is opening and still visible when it hears
    // that it is closing; it is hidden again by the time it hears that it has closed.
    struct Step {
        UInt32 kind;
        WindowDrawerState state;
        bool visible;
    } expected[] = {
        {kEventWindowDrawerOpening, kWindowDrawerOpening, false},
        {kEventWindowDrawerOpened, kWindowDrawerOpen, true},
        {kEventWindowDrawerClosing, kWindowDrawerClosing, true},
        {kEventWindowDrawerClosed, kWindowDrawerClosed, false},
    };
    // An assertion that stops the test, because the loop below indexes the expected steps by the
    // number recorded.
    ASSERT_EQ(steps.size(), std::size(expected));
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(expected[i].kind);
        EXPECT_EQ(steps[i].kind, expected[i].kind);
        EXPECT_EQ(steps[i].state, expected[i].state);
        EXPECT_EQ(steps[i].visible, expected[i].visible);
        EXPECT_EQ(steps[i].direct, fDrawer);
    }
}

// Both redundant calls return noErr and send nothing, so the log holds just the two events of the
// one real opening. The second open names the right edge, yet the drawer stays on the left.
TEST_F(Drawers, OpeningTwiceOrClosingAClosedDrawerChangesNothing) {
    Listen(fDrawer, "drawer");
    SetDrawerParent(fDrawer, fParent);
    EXPECT_EQ(CloseDrawer(fDrawer, false), noErr);
    OpenDrawer(fDrawer, kWindowEdgeLeft, false);
    EXPECT_EQ(OpenDrawer(fDrawer, kWindowEdgeRight, false), noErr);
    EXPECT_EQ(GetDrawerCurrentEdge(fDrawer), kWindowEdgeLeft);
    // Nothing is filtered out here, so this also shows that a drawer hears no activation when
    // opened on a parent that was neither selected nor shown.
    EXPECT_EQ(fLog.Kinds("drawer"), (std::vector<UInt32>{kEventWindowDrawerOpening, kEventWindowDrawerOpened}));
}

TEST_F(Drawers, AsynchronousStepsEndAtTheLoopsNextPass) {
    Listen(fDrawer, "drawer");
    SetDrawerParent(fDrawer, fParent);
    // ToggleDrawer returns with the step only begun: the drawer is visible but still opening until
    // the event loop runs.
    ASSERT_EQ(ToggleDrawer(fDrawer), noErr);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerOpening);
    EXPECT_TRUE(IsWindowVisible(fDrawer));
    Pump();
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerOpen);

    ASSERT_EQ(ToggleDrawer(fDrawer), noErr);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosing);
    EXPECT_TRUE(IsWindowVisible(fDrawer));
    // Opened again before the closing ended: the closing never ends.
    ASSERT_EQ(OpenDrawer(fDrawer, kWindowEdgeDefault, true), noErr);
    Pump();
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerOpen);
    EXPECT_TRUE(IsWindowVisible(fDrawer));
    std::vector<UInt32> drawerSteps;
    for (UInt32 kind : fLog.Kinds("drawer"))
        if (kind >= kEventWindowDrawerOpening) drawerSteps.push_back(kind);
    // No closed event stands between the closing and the second opening. A leftover end of the
    // closing would appear here, or leave the drawer hidden after the pump.
    EXPECT_EQ(drawerSteps, (std::vector<UInt32>{kEventWindowDrawerOpening, kEventWindowDrawerOpened,
                                                kEventWindowDrawerClosing, kEventWindowDrawerOpening,
                                                kEventWindowDrawerOpened}));
}

TEST_F(Drawers, RefusesWhatIsNoDrawerANoParentAndUnknownEdges) {
    // An ordinary window is refused with errInvalidWindowRef by the calls that change something,
    // while the getters simply answer zero or null.
    WindowRef plain = NewWindow(kDocumentWindowClass, 0, Rect{50, 50, 100, 100});
    EXPECT_EQ(OpenDrawer(plain, kWindowEdgeLeft, false), errInvalidWindowRef);
    EXPECT_EQ(SetDrawerParent(plain, fParent), errInvalidWindowRef);
    EXPECT_EQ(GetDrawerState(plain), 0u);
    EXPECT_EQ(GetDrawerParent(plain), nullptr);
    // The drawer is valid but has no parent yet, hence paramErr and not the window error above. It
    // may not be its own parent either.
    EXPECT_EQ(OpenDrawer(fDrawer, kWindowEdgeLeft, false), paramErr);
    EXPECT_EQ(SetDrawerParent(fDrawer, fDrawer), paramErr);
    SetDrawerParent(fDrawer, fParent);
    EXPECT_EQ(GetDrawerParent(fDrawer), fParent);
    // Each edge is a single bit: 3 joins top and left, 16 lies beyond the last edge, and the third
    // value names two opposite edges at once.
    for (OptionBits edge : {OptionBits(3), OptionBits(16), OptionBits(kWindowEdgeLeft | kWindowEdgeRight)}) {
        SCOPED_TRACE(edge);
        EXPECT_EQ(OpenDrawer(fDrawer, edge, false), paramErr);
        EXPECT_EQ(SetDrawerPreferredEdge(fDrawer, edge), paramErr);
    }
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosed);
}

TEST_F(Drawers, AnOpenDrawerMovesWithItsParent) {
    SetDrawerParent(fDrawer, fParent);
    OpenDrawer(fDrawer, kWindowEdgeLeft, false);
    // MoveWindow takes the horizontal position first. The parent's content now starts at left 400,
    // top 250, so the 200-wide drawer lies from 200 to 400 and runs from 250 to 550.
    MoveWindow(fParent, 400, 250, false);
    EXPECT_TRUE(Same(Content(fDrawer), Rect{250, 200, 550, 400})) << Show(Content(fDrawer));
    // Closed, it stays where it was.
    CloseDrawer(fDrawer, false);
    MoveWindow(fParent, 500, 250, false);
    EXPECT_TRUE(Same(Content(fDrawer), Rect{250, 200, 550, 400})) << Show(Content(fDrawer));
}

// The framework disables a drawer's content when the parent's own handler
// hears the deactivation: the drawer must hear it only afterwards.
TEST_F(Drawers, AnOpenDrawerIsActivatedWithItsParentAfterIt) {
    Listen(fDrawer, "drawer");
    SetDrawerParent(fDrawer, fParent);
    // The parent must be active before the drawer opens; only then does the activation come
    // between the opening and opened events.
    SelectWindow(fParent);
    ShowWindow(fParent);
    Pump();
    OpenDrawer(fDrawer, kWindowEdgeLeft, false);
    EXPECT_EQ(fLog.Kinds("drawer"),
              (std::vector<UInt32>{kEventWindowDrawerOpening, kEventWindowActivated, kEventWindowDrawerOpened}))
        << "opened on an active parent";
    EXPECT_TRUE(IsWindowHilited(fDrawer));

    fLog.seen.clear();
    // This window has no listener, so its own activations stay out of the order compared below.
    WindowRef other = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 200});
    SelectWindow(other);
    ShowWindow(other);
    Pump();
    SelectWindow(fParent);
    Pump();
    // Takes both windows' activations from the shared log, as their order relative to each other
    // is what counts, not just each window's own sequence.
    std::vector<std::string> order;
    for (const Seen& s : fLog.seen)
        if (s.kind == kEventWindowActivated || s.kind == kEventWindowDeactivated)
            order.push_back(s.who + (s.kind == kEventWindowActivated ? " on" : " off"));
    EXPECT_EQ(order, (std::vector<std::string>{"parent off", "drawer off", "parent on", "drawer on"}));

    // A closed drawer hears no more of it.
    CloseDrawer(fDrawer, false);
    EXPECT_FALSE(IsWindowHilited(fDrawer));
    fLog.seen.clear();
    SelectWindow(other);
    Pump();
    EXPECT_TRUE(fLog.Kinds("drawer").empty());
}

TEST_F(Drawers, AParentDisposedOfLeavesTheDrawerWithoutOne) {
    SetDrawerParent(fDrawer, fParent);
    // Opened asynchronously, so the end of the opening is still outstanding when the parent goes.
    // The pump then has to cope with a drawer that lost its parent halfway.
    OpenDrawer(fDrawer, kWindowEdgeLeft, true);
    DisposeWindow(fParent);
    fParent = nullptr;
    Pump();
    EXPECT_EQ(GetDrawerParent(fDrawer), nullptr);
    // Closing needs no parent and succeeds; opening does need one and is refused until another is
    // set.
    EXPECT_EQ(CloseDrawer(fDrawer, false), noErr);
    EXPECT_EQ(OpenDrawer(fDrawer, kWindowEdgeLeft, false), paramErr);
    // A new parent takes its place.
    WindowRef second = NewWindow(kDocumentWindowClass, 0, kParentContent);
    ASSERT_EQ(SetDrawerParent(fDrawer, second), noErr);
    EXPECT_EQ(OpenDrawer(fDrawer, kWindowEdgeLeft, false), noErr);
    EXPECT_TRUE(Same(Content(fDrawer), Rect{300, 100, 600, 300})) << Show(Content(fDrawer));
}

// The handler disposes of the drawer while a step is under way, so the code that sent the event
// must not touch the drawer afterwards. The cases cover an immediate opening, an asynchronous
// opening that ends in the event loop, and a closing.
TEST_F(Drawers, ADrawerDisposedOfByItsOwnHandlerEndsTheStepQuietly) {
    struct Case {
        UInt32 disposeOn;
        bool async;
    } cases[] = {
        {kEventWindowDrawerOpening, false},
        {kEventWindowDrawerOpened, true},
        {kEventWindowDrawerClosing, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disposeOn);
        WindowRef drawer = NewWindow(kDrawerWindowClass, 0, Rect{0, 0, 150, 200});
        Listen(drawer, "doomed", c.disposeOn);
        SetDrawerParent(drawer, fParent);
        OpenDrawer(drawer, kWindowEdgeLeft, c.async);
        // This case needs a drawer that is fully open, so the asynchronous opening is let finish
        // before the closing starts.
        if (c.disposeOn == kEventWindowDrawerClosing) {
            Pump();
            CloseDrawer(drawer, c.async);
        }
        Pump();
        // The parent's moves and activation find no drawer to follow.
        MoveWindow(fParent, 320, 300, false);
        SelectWindow(fParent);
        ShowWindow(fParent);
        Pump();
        // Hidden again so that showing the parent is a real change in the next case too.
        HideWindow(fParent);
        Pump();
    }
    // A new drawer, perhaps at a disposed one's address, starts afresh.
    WindowRef fresh = NewWindow(kDrawerWindowClass, 0, Rect{0, 0, 150, 200});
    EXPECT_EQ(GetDrawerState(fresh), kWindowDrawerClosed);
    EXPECT_EQ(GetDrawerParent(fresh), nullptr);
}

TEST_F(Drawers, ClearingTheParentClosesAnOpenDrawer) {
    SetDrawerParent(fDrawer, fParent);
    OpenDrawer(fDrawer, kWindowEdgeLeft, false);
    // The drawer is closed without a call to CloseDrawer, and the parent's later move no longer
    // carries it along.
    ASSERT_EQ(SetDrawerParent(fDrawer, nullptr), noErr);
    EXPECT_EQ(GetDrawerState(fDrawer), kWindowDrawerClosed);
    EXPECT_FALSE(IsWindowVisible(fDrawer));
    MoveWindow(fParent, 0, 100, false);
    EXPECT_TRUE(Same(Content(fDrawer), Rect{300, 100, 600, 300})) << Show(Content(fDrawer));
}

// The way a dialog keeps its drawer on the screen: the parent, 40 from the
// screen's left edge, slides 160 right before a 200-wide drawer opens there.
TEST_F(Drawers, AParentSlidOverFirstLetsALeftDrawerOpenOnTheScreen) {
    SizeWindow(fDrawer, 200, 150, false);
    SetDrawerParent(fDrawer, fParent);
    MoveWindow(fParent, 40, 300, false);
    Rect structure, available;
    GetWindowBounds(fParent, kWindowStructureRgn, &structure);
    GDHandle screen = nullptr;
    ASSERT_EQ(GetWindowGreatestAreaDevice(fParent, kWindowStructureRgn, &screen, nullptr), noErr);
    GetAvailableWindowPositioningBounds(screen, &available);
    // Checks the starting point the sum depends on: the parent stands 40 from the left of the
    // usable area, too near for a 200-wide drawer.
    ASSERT_EQ(structure.left - available.left, 40);
    // 40 + 160 = 200, exactly the drawer's width, so the drawer's left side lands on the edge of
    // the usable area with nothing to spare.
    OffsetRect(&structure, 160, 0);
    ASSERT_EQ(TransitionWindow(fParent, kWindowSlideTransitionEffect, kWindowMoveTransitionAction, &structure), noErr);
    ASSERT_EQ(OpenDrawer(fDrawer, kWindowEdgeLeft, false), noErr);
    EXPECT_EQ(Content(fParent).left, 200);
    EXPECT_EQ(Content(fDrawer).left, available.left);
    EXPECT_EQ(Content(fDrawer).right, 200);
}

// Takes the windows and helpers from the drawer fixture, including the removal of added screens,
// under a suite name of its own.
class Transitions : public Drawers {};

TEST_F(Transitions, ASlideMovesTheStructureAndTellsTheWindow) {
    std::vector<UInt32> attributes;
    // It captures nothing, so it converts to a plain handler function; the vector reaches it
    // through the user data.
    auto noteBounds = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        UInt32 a = 0;
        GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof a, nullptr, &a);
        static_cast<std::vector<UInt32>*>(data)->push_back(a);
        return eventNotHandledErr;
    };
    const EventTypeSpec bounds{kEventClassWindow, kEventWindowBoundsChanged};
    InstallEventHandler(GetWindowEventTarget(fParent), noteBounds, 1, &bounds, &attributes, nullptr);
    // A move uses only the top left corner, so the zero bottom and right do not matter. The
    // structure's top goes to 100 and the content's to 100 + 22 = 122, with the size still 300 by
    // 400.
    Rect to{100, 460, 0, 0};
    ASSERT_EQ(TransitionWindow(fParent, kWindowSlideTransitionEffect, kWindowMoveTransitionAction, &to), noErr);
    EXPECT_TRUE(Same(Content(fParent), Rect{122, 460, 422, 860})) << Show(Content(fParent));
    // The slide is reported once, as a finished move, and with no flag for a change of size.
    ASSERT_EQ(attributes.size(), 1u);
    EXPECT_EQ(attributes[0], UInt32(kWindowBoundsChangeOriginChanged));

    // A resize takes the whole rectangle as the new structure: its top 100 puts the content at
    // 122, and the bottom at 322 leaves 200 of height.
    Rect resized{100, 100, 322, 500};
    ASSERT_EQ(TransitionWindow(fParent, kWindowSlideTransitionEffect, kWindowResizeTransitionAction, &resized), noErr);
    EXPECT_TRUE(Same(Content(fParent), Rect{122, 100, 322, 500})) << Show(Content(fParent));
    // Showing and hiding need no bounds, so null is accepted here, unlike for a move or a resize.
    ASSERT_EQ(TransitionWindow(fParent, kWindowFadeTransitionEffect, kWindowShowTransitionAction, nullptr), noErr);
    EXPECT_TRUE(IsWindowVisible(fParent));
    ASSERT_EQ(TransitionWindow(fParent, kWindowZoomTransitionEffect, kWindowHideTransitionAction, nullptr), noErr);
    EXPECT_FALSE(IsWindowVisible(fParent));
}

TEST_F(Transitions, RefusesUnknownEffectsActionsAndMissingBounds) {
    // Effects run from 1 to 5 and actions from 1 to 4, so the first four cases lie just outside
    // either end. The last two are valid but for the missing bounds.
    struct Case {
        WindowTransitionEffect effect;
        WindowTransitionAction action;
        bool bounds;
    } cases[] = {
        {0, kWindowMoveTransitionAction, true},
        {6, kWindowMoveTransitionAction, true},
        {kWindowSlideTransitionEffect, 0, true},
        {kWindowSlideTransitionEffect, 5, true},
        {kWindowSlideTransitionEffect, kWindowMoveTransitionAction, false},
        {kWindowSlideTransitionEffect, kWindowResizeTransitionAction, false},
    };
    Rect to{0, 0, 10, 10};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << "/" << c.action);
        EXPECT_EQ(TransitionWindow(fParent, c.effect, c.action, c.bounds ? &to : nullptr), paramErr);
    }
    // None of the refused calls may have moved or resized the window before failing.
    EXPECT_TRUE(Same(Content(fParent), kParentContent));
    EXPECT_EQ(TransitionWindow(nullptr, kWindowSlideTransitionEffect, kWindowMoveTransitionAction, &to),
              errInvalidWindowRef);
}

TEST_F(Transitions, TheGreatestAreaDeviceShowsMostOfTheWindow) {
    // The added screen begins where the main one ends, at 1280, and the window is 400 wide, so its
    // left side alone decides how it is split between them.
    GDHandle right = AddScreen(Rect{0, 1280, 800, 2560});
    struct Case {
        short left;
        GDHandle expected;
    } cases[] = {
        {300, GetMainDevice()},  // wholly on the main screen
        {1000, GetMainDevice()}, // 280 on the main, 120 beyond
        {1100, right},           // 180 on the main, 220 beyond
        {3000, GetMainDevice()}, // on no screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        MoveWindow(fParent, c.left, 300, false);
        GDHandle device = nullptr;
        Rect rect{};
        // A window on no screen is no error: the call still succeeds and answers with the main
        // device.
        ASSERT_EQ(GetWindowGreatestAreaDevice(fParent, kWindowStructureRgn, &device, &rect), noErr);
        EXPECT_EQ(device, c.expected);
        // The rectangle returned is the chosen device's own, not the part of the window that lies
        // on it.
        Rect expectedRect;
        GetDeviceRect(c.expected, &expectedRect);
        EXPECT_TRUE(Same(rect, expectedRect));
    }
}

} // namespace
