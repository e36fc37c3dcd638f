#include "ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"

namespace {

class WindowTracking : public ModelTest {
protected:
    // Content 100..300 down, 200..500 across; its title bar is 78..100.
    WindowRef Document() {
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 200, 300, 500});
        ShowWindow(w);
        return w;
    }
    static Rect Content(WindowRef w) {
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        return r;
    }
};

TEST_F(WindowTracking, ADragMovesTheWindowWithoutChangingTheOrder) {
    WindowRef front = NewWindow(kDocumentWindowClass, 0, Rect{400, 400, 500, 500});
    ShowWindow(front);
    WindowRef w = Document();
    ASSERT_EQ(GetNextWindow(front), w);
    HeadlessPresenter::Drag(Point{85, 300}, Point{185, 350});
    EXPECT_TRUE(Button());
    EXPECT_FALSE(StillDown()); // the mouse-down still waits in the queue
    Drain();
    EXPECT_TRUE(StillDown());
    DragWindow(w, Point{85, 300}, nullptr);
    EXPECT_EQ(Content(w).top, 200);
    EXPECT_EQ(Content(w).left, 250);
    EXPECT_EQ(Content(w).right, 550);
    EXPECT_EQ(GetNextWindow(front), w);
    EXPECT_FALSE(Button());
    std::vector<EventRecord> events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, mouseUp);
    EXPECT_EQ(events[0].where.h, 350);
    // A plain click moves nothing.
    HeadlessPresenter::Click(Point{185, 350});
    DragWindow(w, Point{185, 350}, nullptr);
    EXPECT_EQ(Content(w).top, 200);
}

TEST_F(WindowTracking, ADragIsHeldWithinTheLimit) {
    WindowRef w = Document();
    Rect limit{50, 0, 600, 800};
    HeadlessPresenter::Drag(Point{85, 300}, Point{10, 2000});
    DragWindow(w, Point{85, 300}, &limit);
    EXPECT_EQ(Content(w).top, 100 + 50 - 85);
    EXPECT_EQ(Content(w).left, 200 + 799 - 300);
}

TEST_F(WindowTracking, TheCloseBoxConfirmsOnlyWhenLetGoInside) {
    WindowRef w = Document();
    HeadlessPresenter::Click(Point{85, 210});
    EXPECT_TRUE(TrackGoAway(w, Point{85, 210}));
    HeadlessPresenter::Drag(Point{85, 210}, Point{85, 260});
    EXPECT_FALSE(TrackGoAway(w, Point{85, 210}));
    HeadlessPresenter::Drag(Point{85, 210}, Point{85, 250});
    EXPECT_TRUE(TrackBox(w, Point{85, 210}, inZoomOut));
}

TEST_F(WindowTracking, ResizingFollowsTheDragWithinTheConstraints) {
    WindowRef w = Document();
    Rect constraints{100, 150, 250, 1000}; // height 100..250, width 150..1000
    Rect content;
    HeadlessPresenter::Drag(Point{295, 495}, Point{395, 545});
    EXPECT_TRUE(ResizeWindow(w, Point{295, 495}, &constraints, &content));
    EXPECT_EQ(content.bottom - content.top, 250);
    EXPECT_EQ(content.right - content.left, 350);
    Rect port;
    GetWindowPortBounds(w, &port);
    EXPECT_EQ(port.right, 350);
    HeadlessPresenter::Drag(Point{295, 495}, Point{295, 495});
    EXPECT_FALSE(ResizeWindow(w, Point{295, 495}, &constraints, &content));
}

TEST_F(WindowTracking, RepositioningPlacesTheStructure) {
    WindowRef parent = Document(); // structure 78..300 down, 200..500 across
    WindowRef w = NewWindow(kMovableModalWindowClass, 0, Rect{0, 0, 178, 200}); // structure 200 by 200
    struct Case {
        WindowPositionMethod method;
        short structureTop;
        short left;
    };
    const Case cases[] = {
        {kWindowCenterOnMainScreen, 22 + (778 - 200) / 2, (1280 - 200) / 2},
        {kWindowAlertPositionOnMainScreen, 22 + (778 - 200) / 3, (1280 - 200) / 2},
        {kWindowCenterOnParentWindow, 78 + (222 - 200) / 2, 200 + (300 - 200) / 2},
        {kWindowCascadeOnParentWindow, 98, 220},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RepositionWindow(w, parent, c.method), noErr);
        Rect structure;
        GetWindowBounds(w, kWindowStructureRgn, &structure);
        EXPECT_EQ(structure.top, c.structureTop) << c.method;
        EXPECT_EQ(structure.left, c.left) << c.method;
        EXPECT_EQ(structure.bottom - structure.top, 200);
    }
    EXPECT_EQ(RepositionWindow(w, parent, 99), paramErr);
}

TEST_F(WindowTracking, TheMouseIsLocalToTheCurrentWindowsPort) {
    WindowRef w = Document();
    HeadlessPresenter::MoveMouse(Point{150, 260});
    CGrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(w);
    Point local;
    GetMouse(&local);
    EXPECT_EQ(local.v, 50);
    EXPECT_EQ(local.h, 60);
    LocalToGlobal(&local);
    EXPECT_EQ(local.h, 260);
    SetPort(saved);
    Rect gray;
    GetRegionBounds(GetGrayRgn(), &gray);
    EXPECT_EQ(gray.top, 22);
    EXPECT_EQ(gray.bottom, 800);
}

} // namespace
