// Following the mouse with a time-out: a held button with nothing else to
// come waits the time-out out on the clock; a mouse-up can be left in the
// queue for the caller's own event reading.
#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/CarbonEvents.h"

namespace {

// Runs the tracking call that takes options and a time-out against one document window, with the
// button held, clicked and dragged. Each test queues mouse input through the presenter and takes
// the mouse-down out first, so the tracking call finds a drag, a mouse-up or nothing still to
// come. Where waiting matters, TickCount is read before and after, and the fixture's virtual clock
// makes the difference exact.
class MouseTrackingTimeout : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Made after the base set-up, which disposes every window. Rect is top, left, bottom,
        // right and Point is v, h, so the global point {120, 230} is h 230 - 200 = 30 and v 120 -
        // 100 = 20 in this port.
        fWindow = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{100, 200, 300, 500});
    }

    // Takes the mouse-down the presenter queued, as the event loop would.
    static void TakeMouseDown() {
        EventRecord e;
        ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    }

    static bool MouseUpWaits() {
        EventRecord e;
        // EventAvail leaves the event where it is, so asking does not itself take the mouse-up.
        return EventAvail(mUpMask, &e);
    }

    WindowRef fWindow = nullptr;
};

TEST_F(MouseTrackingTimeout, AHeldButtonWaitsTheTimeOutOut) {
    HeadlessPresenter::MouseDown(Point{120, 230}, shiftKey);
    TakeMouseDown();
    KeyboardSetKeyDown(kVK_Shift, true);
    UInt32 before = TickCount();
    Point where;
    UInt32 modifiers = 0;
    MouseTrackingResult result = 0;
    ASSERT_EQ(TrackMouseLocationWithOptions(GetWindowPort(fWindow), 0, 0.5, &where, &modifiers, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingTimedOut);
    // A tick is a sixtieth of a second, so the 0.5 second time-out is 30 ticks of the virtual
    // clock.
    EXPECT_EQ(TickCount() - before, 30u);
    EXPECT_EQ(where.h, 30);
    EXPECT_EQ(where.v, 20);
    EXPECT_TRUE(modifiers & shiftKey);
    EXPECT_TRUE(StillDown());
}

TEST_F(MouseTrackingTimeout, WithoutATimeOutAHeldButtonComesUp) {
    HeadlessPresenter::MouseDown(Point{120, 230});
    TakeMouseDown();
    UInt32 before = TickCount();
    Point where;
    MouseTrackingResult result = 0;
    // With no time-out and nothing queued the call must still return: it reports the button up
    // without moving the clock.
    ASSERT_EQ(TrackMouseLocationWithOptions(nullptr, 0, kEventDurationForever, &where, nullptr, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(TickCount(), before);
}

TEST_F(MouseTrackingTimeout, TheMouseUpStaysQueuedOnlyWhenAsked) {
    struct Case {
        UInt32 options;
        bool upStays;
    } cases[] = {{kTrackMouseLocationOptionDontConsumeMouseUp, true}, {0, false}};
    for (const Case& c : cases) {
        // The first case leaves its mouse-up in the queue, which would otherwise still be there
        // for the second case to find.
        FlushEvents(everyEvent, 0);
        HeadlessPresenter::Click(Point{120, 230});
        TakeMouseDown();
        UInt32 before = TickCount();
        Point where;
        MouseTrackingResult result = 0;
        ASSERT_EQ(TrackMouseLocationWithOptions(GetWindowPort(fWindow), c.options, 1.0, &where, nullptr, &result),
                  noErr);
        EXPECT_EQ(result, kMouseTrackingMouseUp);
        EXPECT_EQ(TickCount(), before) << "a waiting mouse-up ends the wait at once";
        EXPECT_EQ(where.h, 30);
        EXPECT_EQ(MouseUpWaits(), c.upStays) << c.options;
    }
}

TEST_F(MouseTrackingTimeout, ADragMovesThenComesUpWithTheMouseUpLeftQueued) {
    HeadlessPresenter::Drag(Point{110, 210}, Point{150, 260});
    TakeMouseDown();
    Point where;
    MouseTrackingResult result = 0;
    const UInt32 keep = kTrackMouseLocationOptionDontConsumeMouseUp;
    ASSERT_EQ(TrackMouseLocationWithOptions(GetWindowPort(fWindow), keep, 1.0, &where, nullptr, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_EQ(where.h, 60);
    EXPECT_EQ(where.v, 50);
    // The drag has been reported, so this call finds the button up at the same place, h 260 - 200
    // = 60.
    ASSERT_EQ(TrackMouseLocationWithOptions(GetWindowPort(fWindow), keep, 1.0, &where, nullptr, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(where.h, 60);
    EXPECT_TRUE(MouseUpWaits());
    EXPECT_FALSE(Button());
    EXPECT_EQ(TrackMouseLocationWithOptions(nullptr, 0, 1.0, nullptr, nullptr, &result), paramErr);
}

} // namespace
