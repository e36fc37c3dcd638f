// Following the mouse while the button is down: along a held drag the mouse
// moves to its end, then the button comes up there; after a click it is up
// at once. Points are local to the port, its origin included.
#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"

namespace {

class MouseTracking : public ModelTest {
protected:
    WindowRef Window() { return NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{100, 200, 300, 500}); }
};

TEST_F(MouseTracking, ADragMovesToItsEndThenTheButtonComesUpThere) {
    WindowRef w = Window();
    SetPortWindowPort(w);
    SetOrigin(10, 20);
    HeadlessPresenter::Drag(Point{110, 210}, Point{150, 260});
    Point where;
    MouseTrackingResult result = 0;
    ASSERT_EQ(TrackMouseLocation(nullptr, &where, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseDragged);
    EXPECT_EQ(where.h, 260 - 200 + 10);
    EXPECT_EQ(where.v, 150 - 100 + 20);
    ASSERT_EQ(TrackMouseLocation(GetWindowPort(w), &where, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(where.h, 70);
    EXPECT_FALSE(Button());
    EventRecord e;
    EXPECT_FALSE(GetNextEvent(mUpMask, &e)); // the mouse-up is taken
    SetOrigin(0, 0);
}

TEST_F(MouseTracking, AfterAClickTheButtonIsUpAtOnce) {
    WindowRef w = Window();
    HeadlessPresenter::Click(Point{120, 230});
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    Point where;
    MouseTrackingResult result = 0;
    ASSERT_EQ(TrackMouseLocation(GetWindowPort(w), &where, &result), noErr);
    EXPECT_EQ(result, kMouseTrackingMouseUp);
    EXPECT_EQ(where.h, 30);
    EXPECT_EQ(where.v, 20);
    EXPECT_FALSE(GetNextEvent(mUpMask, &e));
    EXPECT_EQ(TrackMouseLocation(nullptr, nullptr, &result), paramErr);
}

} // namespace
