// The Drag Manager: items and flavours, the handlers' messages along a drag's
// path, drops, attributes, the views of a window that tracks drags, hilite.
#include "HIViewFixture.h"

#include "base/Clock.h"
#include "base/Gestalt.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/drag/Drag.h"
#include "carbon/drag/DragInternal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as a handler heard it. Equality leaves out attributes and tick, so the expected
// lists put 0 there, and tests that care about those two read them directly.
struct Heard {
    std::string who;
    DragTrackingMessage message;
    WindowRef window;
    DragAttributes attributes;
    UInt32 tick;
    bool operator==(const Heard& o) const {
        return who == o.who && message == o.message && window == o.window;
    }
};

// The handlers are plain functions given no data of their own, so they record into globals that
// SetUp clears.
std::vector<Heard> gHeard;
// What Receive answers: noErr takes the drop, and an error such as dragNotAcceptedErr refuses it.
OSErr gReceiveAnswer = noErr;
std::vector<WindowRef> gReceivedIn;

OSErr Log(const char* who, DragTrackingMessage message, WindowRef window, DragRef drag) {
    // Read while the message is being handled, because the attributes change as the drag goes on.
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    gHeard.push_back(Heard{who, message, window, attributes, TickCount()});
    return noErr;
}

// Installed for a null window, so it hears of all windows, whereas OneWindow is installed for
// fLeft. The name tells their records apart.
OSErr AllWindows(DragTrackingMessage m, WindowRef w, void*, DragRef d) { return Log("all", m, w, d); }
OSErr OneWindow(DragTrackingMessage m, WindowRef w, void*, DragRef d) { return Log("one", m, w, d); }

OSErr Receive(WindowRef w, void*, DragRef) {
    gReceivedIn.push_back(w);
    return gReceiveAnswer;
}

class DragManagerTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        gHeard.clear();
        gReceivedIn.clear();
        gReceiveAnswer = noErr;
        // Rectangles are top, left, bottom, right: the two windows stand side by side with a gap
        // from 300 to 400 between them.
        fLeft = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 300});
        fRight = NewWindow(kDocumentWindowClass, 0, Rect{100, 400, 300, 600});
        ShowWindow(fLeft);
        ShowWindow(fRight);
        ASSERT_EQ(NewDrag(&fDrag), noErr);
        // Each test starts with one item, reference number 1, that holds the three bytes "abc".
        ASSERT_EQ(AddDragItemFlavor(fDrag, 1, 'TEXT', "abc", 3, 0), noErr);
    }
    void TearDown() override {
        // Not every test installs these handlers, so the answers of the removals are ignored. They
        // go before the base class tears down, while fLeft is still a window.
        RemoveTrackingHandler(AllWindows, nullptr);
        RemoveTrackingHandler(OneWindow, fLeft);
        RemoveReceiveHandler(Receive, nullptr);
        DisposeDrag(fDrag);
        HIViewTest::TearDown();
    }

    // The program's own drag from the first point of the path.
    OSErr Track(const std::vector<Point>& path, bool toTrash = false) {
        // The whole path is scripted first. TrackDrag needs the mouse-down that starts a drag, so
        // that event is taken from the queue, and TrackDrag then follows the remaining points
        // until the button comes up.
        HeadlessPresenter::DragAlong(path, toTrash);
        EventRecord down{};
        EXPECT_TRUE(GetNextEvent(mDownMask, &down));
        return TrackDrag(fDrag, &down, nullptr);
    }

    WindowRef fLeft = nullptr;
    WindowRef fRight = nullptr;
    DragRef fDrag = nullptr;
    // Points are vertical first, so kInRight is 450 across, and kOnDesk is below both windows at
    // 500 down.
    const Point kInLeft{150, 150};
    const Point kInRight{150, 450};
    const Point kOnDesk{500, 350};
};

TEST_F(DragManagerTest, FlavoursAnswerByItemReferenceAndType) {
    ASSERT_EQ(AddDragItemFlavor(fDrag, 7, 'furl', "file:///a", 9, 0), noErr);
    // Null data only promises the flavour. Asking for it answers cantGetFlavorErr until
    // SetDragItemFlavorData supplies bytes.
    ASSERT_EQ(AddDragItemFlavor(fDrag, 7, 'phfs', nullptr, 0, 0), noErr);
    UInt16 count = 0;
    DragItemRef ref = 0;
    ASSERT_EQ(CountDragItems(fDrag, &count), noErr);
    EXPECT_EQ(count, 2);
    // Items are found by position here but by reference number elsewhere: the second item answers
    // 7, the number it was added under.
    ASSERT_EQ(GetDragItemReferenceNumber(fDrag, 2, &ref), noErr);
    EXPECT_EQ(ref, 7u);

    char buffer[16] = {};
    Size size = 0;
    struct Case {
        const char* what;
        DragItemRef item;
        FlavorType type;
        Size ask;
        UInt32 offset;
        OSErr status;
        std::string data;
    };
    const Case cases[] = {
        {"whole", 1, 'TEXT', 16, 0, noErr, "abc"},
        {"from an offset", 7, 'furl', 4, 5, noErr, "///a"},
        {"offset at the end", 1, 'TEXT', 16, 3, noErr, ""},
        {"offset beyond the end", 1, 'TEXT', 16, 9, noErr, ""},
        {"no such flavour", 1, 'furl', 16, 0, badDragFlavorErr, ""},
        {"no such item", 3, 'TEXT', 16, 0, badDragItemErr, ""},
        {"promised, not yet given", 7, 'phfs', 16, 0, cantGetFlavorErr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The size goes in as the room asked for and comes back as the bytes copied, so it is set
        // anew for each case.
        size = c.ask;
        ASSERT_EQ(GetFlavorData(fDrag, c.item, c.type, buffer, &size, c.offset), c.status);
        if (c.status == noErr) {
            EXPECT_EQ(std::string(buffer, size_t(size)), c.data);
        }
    }
    EXPECT_EQ(AddDragItemFlavor(fDrag, 1, 'TEXT', "x", 1, 0), duplicateFlavorErr);
    // Ten bytes written from offset 4 make the flavour 14 bytes long.
    ASSERT_EQ(SetDragItemFlavorData(fDrag, 7, 'phfs', "0123456789", 10, 4), noErr);
    ASSERT_EQ(GetFlavorDataSize(fDrag, 7, 'phfs', &size), noErr);
    EXPECT_EQ(size, 14);

    DragRef gone = nullptr;
    NewDrag(&gone);
    DisposeDrag(gone);
    // A disposed drag is recognised and refused with badDragRefErr.
    EXPECT_EQ(CountDragItems(gone, &count), badDragRefErr);
}

TEST_F(DragManagerTest, HandlersHearTheDragEnterMoveAndLeaveEachWindow) {
    ASSERT_EQ(InstallTrackingHandler(AllWindows, nullptr, nullptr), noErr);
    ASSERT_EQ(InstallTrackingHandler(OneWindow, fLeft, nullptr), noErr);
    // A handler is known by its function and window together, so the same pair can't be installed
    // twice, and asking to remove it from fRight finds nothing.
    EXPECT_EQ(InstallTrackingHandler(OneWindow, fLeft, nullptr), duplicateHandlerErr);
    EXPECT_EQ(RemoveTrackingHandler(OneWindow, fRight), handlerNotFoundErr);

    EXPECT_EQ(Track({kInLeft, kInLeft, kInRight, kOnDesk}), userCanceledErr);

    // A window's own handlers hear a message before those for all windows. The two points in fLeft
    // give two rounds of InWindow. Moving to fRight ends the drag for "one", which gets
    // LeaveHandler, while "all" just enters the next window and gets LeaveHandler at the desk.
    // Nothing is sent for the desk itself, and with no receiver the drag ends as cancelled.
    const std::vector<Heard> expected = {
        {"one", kDragTrackingEnterHandler, fLeft, 0, 0}, {"all", kDragTrackingEnterHandler, fLeft, 0, 0},
        {"one", kDragTrackingEnterWindow, fLeft, 0, 0},  {"all", kDragTrackingEnterWindow, fLeft, 0, 0},
        {"one", kDragTrackingInWindow, fLeft, 0, 0},     {"all", kDragTrackingInWindow, fLeft, 0, 0},
        {"one", kDragTrackingInWindow, fLeft, 0, 0},     {"all", kDragTrackingInWindow, fLeft, 0, 0},
        {"one", kDragTrackingLeaveWindow, fLeft, 0, 0},  {"all", kDragTrackingLeaveWindow, fLeft, 0, 0},
        {"one", kDragTrackingLeaveHandler, fLeft, 0, 0}, {"all", kDragTrackingEnterWindow, fRight, 0, 0},
        {"all", kDragTrackingInWindow, fRight, 0, 0},    {"all", kDragTrackingLeaveWindow, fRight, 0, 0},
        {"all", kDragTrackingLeaveHandler, fRight, 0, 0},
    };
    EXPECT_EQ(gHeard, expected);
}

TEST_F(DragManagerTest, EachPointOfThePathIsATickAfterThePrevious) {
    ASSERT_EQ(InstallTrackingHandler(AllWindows, nullptr, nullptr), noErr);
    Track({kInLeft, kInLeft, Point{160, 160}});
    std::vector<UInt32> ticks;
    // Ticks are counted from the first message, which comes in the same tick as the first point,
    // so three points give 0, 1 and 2. A point equal to the one before still takes its tick.
    for (const Heard& h : gHeard)
        if (h.message == kDragTrackingInWindow) ticks.push_back(h.tick - gHeard.front().tick);
    EXPECT_EQ(ticks, (std::vector<UInt32>{0, 1, 2}));
    Point mouse{};
    // When the drag is over the mouse rests at the last point of the path and the button is up.
    GetGlobalMouse(&mouse);
    EXPECT_EQ(mouse.h, 160);
    EXPECT_FALSE(Button());
}

TEST_F(DragManagerTest, AttributesSayWhetherTheDragLeftItsSenderWindow) {
    ASSERT_EQ(InstallTrackingHandler(AllWindows, nullptr, nullptr), noErr);
    Track({kInLeft, kInRight, kInLeft});
    std::vector<DragAttributes> seen;
    for (const Heard& h : gHeard)
        if (h.message == kDragTrackingInWindow) seen.push_back(h.attributes);
    // The window pressed in, fLeft, is the sender. Once the drag has left it the "has left" flag
    // stays, even when the mouse comes back, so the third entry has both window flags.
    const std::vector<DragAttributes> own = {
        kDragInsideSenderWindow | kDragInsideSenderApplication,
        kDragHasLeftSenderWindow | kDragInsideSenderApplication,
        kDragHasLeftSenderWindow | kDragInsideSenderWindow | kDragInsideSenderApplication,
    };
    EXPECT_EQ(seen, own);

    gHeard.clear();
    // A drag from outside has no sender window or application here, so it starts with "has left"
    // alone.
    EXPECT_EQ(HeadlessPresenter::DragIn(fDrag, {kInLeft}), userCanceledErr);
    ASSERT_FALSE(gHeard.empty());
    EXPECT_EQ(gHeard.front().attributes, kDragHasLeftSenderWindow);
}

TEST_F(DragManagerTest, TheDropGoesToTheReceiveHandlersOfTheWindowUnderTheMouse) {
    ASSERT_EQ(InstallReceiveHandler(Receive, nullptr, nullptr), noErr);
    struct Case {
        const char* what;
        std::vector<Point> path;
        bool toTrash;
        OSErr answer;
        OSErr status;
        std::vector<WindowRef> received;
        StandardDropLocation location;
    };
    // A refusal still reaches the receiver, but the drag then ends as cancelled. On the desk there
    // is no one to ask. The trash takes the drop without asking the receiver, although the path
    // ends in fRight. The same drag is used throughout, so each run also has to replace the
    // location left by the one before.
    const Case cases[] = {
        {"taken", {kInLeft, kInRight}, false, noErr, noErr, {fRight}, kDragStandardDropLocationUnknown},
        {"refused", {kInLeft, kInRight}, false, dragNotAcceptedErr, userCanceledErr, {fRight}, 'unkn'},
        {"on the desk", {kInLeft, kOnDesk}, false, noErr, userCanceledErr, {}, 'unkn'},
        {"on the trash", {kInLeft, kInRight}, true, noErr, noErr, {}, kDragStandardDropLocationTrash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gReceivedIn.clear();
        gReceiveAnswer = c.answer;
        EXPECT_EQ(Track(c.path, c.toTrash), c.status);
        EXPECT_EQ(gReceivedIn, c.received);
        StandardDropLocation location = 0;
        ASSERT_EQ(GetStandardDropLocation(fDrag, &location), noErr);
        EXPECT_EQ(location, c.location);
    }
}

TEST_F(DragManagerTest, AForeignDragHidesSenderOnlyFlavours) {
    ASSERT_EQ(AddDragItemFlavor(fDrag, 1, 'C3LL', "12345678", 8, flavorSenderOnly), noErr);
    FlavorFlags flags = 0;
    UInt16 count = 0;
    // The drag now counts as coming from another program, so the sender-only flavour is neither
    // found nor counted and 'TEXT' alone remains. It is hidden and not removed: after the
    // program's own drag below it is found again.
    HeadlessPresenter::DragIn(fDrag, {kInLeft});
    EXPECT_EQ(GetFlavorFlags(fDrag, 1, 'C3LL', &flags), badDragFlavorErr);
    ASSERT_EQ(CountDragItemFlavors(fDrag, 1, &count), noErr);
    EXPECT_EQ(count, 1);
    Track({kInLeft});
    EXPECT_EQ(GetFlavorFlags(fDrag, 1, 'C3LL', &flags), noErr);
}

TEST_F(DragManagerTest, FilesFromTheDesktopAreURLItemsWithoutATerminator) {
    DragRef files = nullptr;
    ASSERT_EQ(NewDrag(&files), noErr);
    ASSERT_EQ(carbon_internal::AddFileURLItems(files, {"file:///tmp/a", "file:///tmp/b%20c"}), noErr);
    Size size = 0;
    // The second address is asked for as item 2, so reference numbers follow the order of the list
    // from 1. The size is that of the text alone, with no zero byte counted.
    ASSERT_EQ(GetFlavorDataSize(files, 2, typeFileURL, &size), noErr);
    EXPECT_EQ(size, Size(std::string("file:///tmp/b%20c").size()));
    DisposeDrag(files);
}

TEST_F(DragManagerTest, ADesktopDragMovedAsItsReportsComeIsDroppedOrAbandoned) {
    ASSERT_EQ(InstallTrackingHandler(AllWindows, nullptr, nullptr), noErr);
    ASSERT_EQ(InstallReceiveHandler(Receive, nullptr, nullptr), noErr);
    // Dropping and abandoning send the handlers the same messages, because leaving the window and
    // the handler ends both. What tells them apart is whether Receive was called.
    const std::vector<Heard> expected = {
        {"all", kDragTrackingEnterHandler, fLeft, 0, 0}, {"all", kDragTrackingEnterWindow, fLeft, 0, 0},
        {"all", kDragTrackingInWindow, fLeft, 0, 0},     {"all", kDragTrackingLeaveWindow, fLeft, 0, 0},
        {"all", kDragTrackingEnterWindow, fRight, 0, 0}, {"all", kDragTrackingInWindow, fRight, 0, 0},
        {"all", kDragTrackingLeaveWindow, fRight, 0, 0}, {"all", kDragTrackingLeaveHandler, fRight, 0, 0},
    };
    struct Case {
        const char* what;
        bool drop;
        OSErr status;
        std::vector<WindowRef> received;
    };
    // The drag is reused, so the first round must leave nothing live or the second could not
    // begin.
    for (const Case& c : {Case{"dropped", true, noErr, {fRight}}, Case{"abandoned", false, noErr, {}}}) {
        SCOPED_TRACE(c.what);
        gHeard.clear();
        gReceivedIn.clear();
        ASSERT_EQ(carbon_internal::BeginForeignDrag(fDrag, kInLeft), noErr);
        // The button counts as down from the start of the drag until its drop or abandonment.
        EXPECT_TRUE(Button());
        // The program's own drag waits while another is under way.
        EXPECT_EQ(carbon_internal::BeginForeignDrag(fDrag, kInLeft), paramErr);
        ASSERT_EQ(carbon_internal::MoveForeignDrag(kInRight), noErr);
        if (c.drop)
            EXPECT_EQ(carbon_internal::DropForeignDrag(), c.status);
        else
            carbon_internal::AbandonForeignDrag();
        EXPECT_FALSE(carbon_internal::IsForeignDragLive());
        EXPECT_FALSE(Button());
        EXPECT_EQ(gHeard, expected);
        EXPECT_EQ(gReceivedIn, c.received);
        DragAttributes attributes = 0;
        GetDragAttributes(fDrag, &attributes);
        EXPECT_EQ(attributes, kDragHasLeftSenderWindow);
    }
    // With no drag under way, moving and dropping are refused with paramErr.
    EXPECT_EQ(carbon_internal::MoveForeignDrag(kInLeft), paramErr);
    EXPECT_EQ(carbon_internal::DropForeignDrag(), paramErr);
}

TEST_F(DragManagerTest, WaitMouseMovedAnswersWhetherThePathLeavesThePress) {
    HeadlessPresenter::DragAlong({kInLeft, kInLeft});
    // The script never leaves the press point, so the wait ends with the release and answers
    // false. In the second script one pixel down is enough to answer true.
    EXPECT_FALSE(WaitMouseMoved(kInLeft));
    EXPECT_FALSE(Button());
    HeadlessPresenter::DragAlong({kInLeft, Point{151, 150}});
    EXPECT_TRUE(WaitMouseMoved(kInLeft));
}

// A view that takes every drag and notes what it hears.
OSStatus DragView(EventHandlerCallRef, EventRef event, void* data) {
    auto* log = static_cast<std::vector<UInt32>*>(data);
    log->push_back(GetEventKind(event));
    // The view must say on entering that it would accept the drop, or it gets neither the later
    // moves nor the drop. Each kind is logged first, so the log holds what arrived whatever the
    // view answers.
    if (GetEventKind(event) == kEventControlDragEnter) {
        Boolean yes = true;
        SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof yes, &yes);
    }
    return noErr;
}

TEST_F(DragManagerTest, AWindowThatTracksDragsPassesThemToTheViewUnderTheMouse) {
    // The window starts at 700 across, clear of the fixture's two. The first point, 150 down and
    // 750 across, is (40, 40) in the view, and the last is (60, 60), so the drag never leaves it.
    WindowRef w = NewCompositingWindow(Rect{100, 700, 300, 900});
    HIViewRef view = AddPlainView(Content(w), CGRectMake(10, 10, 100, 100));
    std::vector<UInt32> log;
    const EventTypeSpec kinds[] = {{kEventClassControl, kEventControlDragEnter},
                                   {kEventClassControl, kEventControlDragWithin},
                                   {kEventClassControl, kEventControlDragLeave},
                                   {kEventClassControl, kEventControlDragReceive}};
    ASSERT_EQ(InstallEventHandler(GetControlEventTarget(view), DragView, 4, kinds, &log, nullptr), noErr);
    // Both switches are set: this one for the view, the next for the window that passes drags on
    // to its views.
    SetControlDragTrackingEnabled(view, true);
    SetAutomaticControlDragTrackingEnabledForWindow(w, true);

    EXPECT_EQ(Track({Point{150, 750}, Point{160, 760}, Point{170, 770}}), noErr);
    // Entering is followed by a within message for each of the three points, the first included.
    // The drop comes before the leave, so a view still counts as entered while it receives.
    const std::vector<UInt32> expected = {kEventControlDragEnter, kEventControlDragWithin,
                                          kEventControlDragWithin, kEventControlDragWithin,
                                          kEventControlDragReceive, kEventControlDragLeave};
    EXPECT_EQ(log, expected);
}

TEST_F(DragManagerTest, HiliteIsShownInTheWindowAndHiddenByInvalidatingIt) {
    // The hilite is drawn in the current port, and the region is in that window's own coordinates.
    SetPortWindowPort(fLeft);
    RgnHandle area = NewRgn();
    SetRectRgn(area, 10, 10, 60, 40);
    ASSERT_EQ(ShowDragHilite(fDrag, area, true), noErr);
    Rect bounds{};
    ASSERT_TRUE(carbon_internal::GetDragHiliteBounds(fDrag, &bounds));
    EXPECT_EQ(bounds.right, 60);
    ASSERT_EQ(HideDragHilite(fDrag), noErr);
    // Once hidden the hilite has no bounds to report, so the call answers false.
    EXPECT_FALSE(carbon_internal::GetDragHiliteBounds(fDrag, &bounds));
    DisposeRgn(area);

    RGBColor color{};
    EXPECT_EQ(GetDragHiliteColor(fLeft, &color), noErr);
    SInt32 drag = 0, architecture = 0;
    ASSERT_EQ(Gestalt(gestaltDragMgrAttr, &drag), noErr);
    ASSERT_EQ(Gestalt(gestaltSysArchitecture, &architecture), noErr);
    // The Gestalt constant is a bit number and not a mask, hence the shift.
    EXPECT_TRUE(drag & (1 << gestaltDragMgrHasImageSupport));
    EXPECT_EQ(architecture, 2);
}

} // namespace
