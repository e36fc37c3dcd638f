// Several screens: the device list, the positioning bounds, the desktop's
// grey region over all of them and the device loop; and the Window Manager's
// zoom states and GrowWindow.
#include "carbon/windows/Screens.h"

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"

#include <vector>

namespace {

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class Screens : public ModelTest {
protected:
    // Added screens go on existing until they are removed. One left over would break tests such as
    // the device list's, which starts by expecting nothing after the main device.
    void TearDown() override {
        RemoveAddedScreens();
        ModelTest::TearDown();
    }
};

// Filled by NoteDevice, a plain function with no test object to write to. It only appends, so a
// test must clear this list before each DeviceLoop.
std::vector<GDHandle> gVisited;

// The 7 is the value the tests hand to DeviceLoop, so this also checks that the caller's data
// arrives unchanged.
void NoteDevice(short depth, short, GDHandle device, long data) {
    EXPECT_EQ(depth, 32);
    EXPECT_EQ(data, 7);
    gVisited.push_back(device);
}

TEST_F(Screens, TheDeviceListHoldsTheMainScreenFirst) {
    EXPECT_EQ(GetDeviceList(), GetMainDevice());
    EXPECT_EQ(GetNextDevice(GetMainDevice()), nullptr);
    // A Rect lists top, left, bottom, right: this screen is 1280 wide and 1024 high and touches
    // the right edge of the main one, which is 1280 by 800.
    GDHandle second = AddScreen(Rect{0, 1280, 1024, 2560});
    EXPECT_EQ(GetNextDevice(GetMainDevice()), second);
    EXPECT_EQ(GetNextDevice(second), nullptr);
    Rect bounds;
    ASSERT_EQ(GetDeviceRect(second, &bounds), noErr);
    EXPECT_TRUE(Same(bounds, (Rect{0, 1280, 1024, 2560})));
    ASSERT_EQ(GetDeviceRect(GetMainDevice(), &bounds), noErr);
    EXPECT_TRUE(Same(bounds, (Rect{0, 0, 800, 1280})));
    EXPECT_EQ(GetDeviceRect(nullptr, &bounds), paramErr);
}

TEST_F(Screens, OnlyTheMainScreenLosesTheMenuBarToWindows) {
    GDHandle second = AddScreen(Rect{0, 1280, 1024, 2560});
    Rect usable;
    ASSERT_EQ(GetAvailableWindowPositioningBounds(GetMainDevice(), &usable), noErr);
    // The menu bar takes the top 22 rows of the main screen, while the second screen is usable
    // from row 0.
    EXPECT_TRUE(Same(usable, (Rect{22, 0, 800, 1280})));
    ASSERT_EQ(GetAvailableWindowPositioningBounds(second, &usable), noErr);
    EXPECT_TRUE(Same(usable, (Rect{0, 1280, 1024, 2560})));
}

TEST_F(Screens, TheGreyRegionCoversEveryScreen) {
    AddScreen(Rect{0, 1280, 1024, 2560});
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    // The bounds start at 0, not 22, because the second screen has no menu bar. They also take in
    // the area below the shorter main screen, so the points that follow, given as vertical then
    // horizontal, check the region's real shape.
    EXPECT_TRUE(Same(desk, (Rect{0, 0, 1024, 2560})));
    EXPECT_FALSE(PtInRgn(Point{10, 10}, GetGrayRgn()));   // the menu bar
    EXPECT_TRUE(PtInRgn(Point{10, 1300}, GetGrayRgn()));  // the second screen's top
    EXPECT_FALSE(PtInRgn(Point{900, 100}, GetGrayRgn())); // below the main screen
    RemoveAddedScreens();
    GetRegionBounds(GetGrayRgn(), &desk);
    EXPECT_TRUE(Same(desk, (Rect{22, 0, 800, 1280})));
}

TEST_F(Screens, TheDeviceLoopVisitsTheScreensTheRegionTouches) {
    GDHandle second = AddScreen(Rect{0, 1280, 1024, 2560});
    struct Case {
        Rect area;
        DeviceLoopFlags flags;
        std::vector<GDHandle> visited;
    };
    // The second area crosses the shared edge at 1280 and so visits both screens. The areas at 900
    // down and 100 across lie below the main screen's bottom of 800 and left of the second screen,
    // so they touch neither; allDevices visits both screens all the same.
    const Case cases[] = {
        {{100, 100, 200, 200}, singleDevices, {GetMainDevice()}},
        {{100, 1200, 200, 1400}, singleDevices, {GetMainDevice(), second}},
        {{900, 1500, 950, 1600}, singleDevices, {second}},
        {{900, 100, 950, 200}, singleDevices, {}},
        {{900, 100, 950, 200}, allDevices, {GetMainDevice(), second}},
    };
    RgnHandle region = NewRgn();
    for (const Case& c : cases) {
        gVisited.clear();
        RectRgn(region, &c.area);
        DeviceLoop(region, NewDeviceLoopDrawingUPP(&NoteDevice), 7, c.flags);
        EXPECT_EQ(gVisited, c.visited) << c.area.left;
    }
    DisposeRgn(region);
}

// The region is in the current port's coordinates: a window's are local.
TEST_F(Screens, TheDeviceLoopTakesAWindowsRegionAsLocal) {
    GDHandle second = AddScreen(Rect{0, 1280, 1024, 2560});
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{100, 1300, 200, 1400});
    SetPortWindowPort(w);
    RgnHandle region = NewRgn();
    // Read as global, this rectangle would lie on the main screen. Only when it is moved by the
    // window's origin, 1300 across, does it fall on the second one, so a visit to the wrong device
    // shows up.
    Rect local{0, 0, 100, 100};
    RectRgn(region, &local);
    gVisited.clear();
    DeviceLoop(region, NewDeviceLoopDrawingUPP(&NoteDevice), 7, singleDevices);
    EXPECT_EQ(gVisited, std::vector<GDHandle>{second});
    DisposeRgn(region);
}

TEST_F(Screens, ZoomingUsesTheStandardStateAndKeepsTheUserState) {
    Rect content{100, 100, 200, 300};
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, content);
    Rect standard{50, 60, 450, 660};
    ASSERT_EQ(SetWindowStandardState(w, &standard), noErr);
    Rect got;
    GetWindowStandardState(w, &got);
    EXPECT_TRUE(Same(got, standard));
    ZoomWindow(w, inZoomOut, false);
    GetWindowBounds(w, kWindowContentRgn, &got);
    EXPECT_TRUE(Same(got, standard));
    ZoomWindow(w, inZoomOut, false); // already out: the user state stays
    GetWindowUserState(w, &got);
    EXPECT_TRUE(Same(got, content));
    Rect moved = content;
    // The offset is 10 across and 20 down, so the user state becomes {120, 110, 220, 310}. Zooming
    // in must go there and not to the place the window had before it was zoomed out.
    OffsetRect(&moved, 10, 20);
    SetWindowUserState(w, &moved);
    ZoomWindow(w, inZoomIn, false);
    GetWindowBounds(w, kWindowContentRgn, &got);
    EXPECT_TRUE(Same(got, moved));
    EXPECT_EQ(SetWindowStandardState(nullptr, &standard), errInvalidWindowRef);
}

// A window moved after zooming in is zoomed out from its new place and comes
// back there.
TEST_F(Screens, ZoomingOutAgainFromElsewhereRemembersTheNewPlace) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, Rect{100, 100, 200, 300});
    ZoomWindow(w, inZoomOut, false);
    Rect elsewhere{300, 300, 400, 500};
    // The move is made while the window is zoomed out, so the next inZoomOut starts from bounds
    // that are no longer the standard ones and has to remember them as the user state.
    SetWindowBounds(w, kWindowContentRgn, &elsewhere);
    ZoomWindow(w, inZoomOut, false);
    ZoomWindow(w, inZoomIn, false);
    Rect got;
    GetWindowBounds(w, kWindowContentRgn, &got);
    EXPECT_TRUE(Same(got, elsewhere));
}

TEST_F(Screens, GrowWindowAnswersTheNewSizeWithinItsLimits) {
    struct Case {
        short dh, dv;
        long answer;
    };
    // The limits are no place on the screen: top and left are the least height and width, bottom
    // and right the greatest.
    const Rect limits{80, 90, 400, 500};
    // The answer has the new height in its high word and the new width in its low word. The window
    // is 100 high and 200 wide, so a drag of 20 across and 10 down gives 110 and 220. A size that
    // stays the same answers 0.
    const Case cases[] = {
        {0, 0, 0},
        {20, 10, (110L << 16) | 220},
        {-500, -500, (80L << 16) | 90},
        {900, 900, (400L << 16) | 500},
    };
    for (const Case& c : cases) {
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowResizableAttribute, Rect{100, 100, 200, 300});
        // Five points in from the window's bottom right corner, which is at 200 down and 300
        // across.
        Point grow{195, 295};
        HeadlessPresenter::Drag(grow, Point{short(grow.v + c.dv), short(grow.h + c.dh)});
        Drain();
        EXPECT_EQ(GrowWindow(w, grow, &limits), c.answer) << c.dh;
        Rect got;
        GetWindowBounds(w, kWindowContentRgn, &got);
        // GrowWindow only answers a size; giving it to the window is left to the caller, so the
        // bounds are unchanged even after a drag.
        EXPECT_TRUE(Same(got, (Rect{100, 100, 200, 300}))) << "sizes nothing";
        DisposeWindow(w);
    }
}

} // namespace
