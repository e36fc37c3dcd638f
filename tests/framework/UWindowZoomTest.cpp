// Zooming out places the window's ideal size on the screen that shows the
// most of it, whole and with small gaps to the edges; zooming in restores the
// user state.
#include "src/framework/windows/UWindowZoom.h"

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/windows/Screens.h"

namespace {

constexpr short kTitleBar = 22; // a document window's, in the model

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class WindowZoom : public ModelTest {
protected:
    void TearDown() override {
        RemoveAddedScreens();
        ModelTest::TearDown();
    }
    static Rect ZoomedOut(const Rect& content, const Rect* ideal) {
        WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, content);
        ShowWindow(w);
        UWindowZoom::ZoomTheWindow(w, inZoomOut, ideal);
        Rect zoomed;
        GetWindowBounds(w, kWindowContentRgn, &zoomed);
        DisposeWindow(w);
        return zoomed;
    }
};

TEST_F(WindowZoom, TheIdealSizeIsPlacedOnTheScreen) {
    struct Case {
        const char* what;
        Rect content;
        Rect ideal;
        Rect zoomed;
    };
    const Case cases[] = {
        {"fits where it stands", {100, 100, 200, 300}, {0, 0, 300, 400}, {100, 100, 400, 500}},
        {"off the right edge: ends 3 pixels inside", {100, 1100, 300, 1400}, {0, 0, 200, 500},
         {100, 777, 300, 1277}},
        {"off the bottom: ends 3 pixels above it", {600, 100, 700, 300}, {0, 0, 400, 200},
         {397, 100, 797, 300}},
        {"higher than the screen: cut to it", {100, 100, 200, 300}, {0, 0, 2000, 200},
         {22 + 3 + kTitleBar, 100, 800 - 3, 300}},
    };
    for (const Case& c : cases) {
        Rect zoomed = ZoomedOut(c.content, &c.ideal);
        EXPECT_TRUE(Same(zoomed, c.zoomed)) << c.what << ": " << zoomed.top << "," << zoomed.left << ","
                                            << zoomed.bottom << "," << zoomed.right;
    }
}

TEST_F(WindowZoom, WithoutAnIdealSizeTheWindowFillsTheUsableScreen) {
    Rect zoomed = ZoomedOut(Rect{100, 100, 200, 300}, nullptr);
    EXPECT_TRUE(Same(zoomed, (Rect{22 + 3 + kTitleBar, 3, 800 - 3, 1280 - 3})))
        << zoomed.top << "," << zoomed.left << "," << zoomed.bottom << "," << zoomed.right;
}

TEST_F(WindowZoom, OnTwoScreensTheOneShowingMoreWins) {
    AddScreen(Rect{0, 1280, 1024, 2560});
    Rect ideal{0, 0, 200, 300};
    // 80 pixels across on the main screen, 220 on the second.
    Rect zoomed = ZoomedOut(Rect{100, 1200, 300, 1500}, &ideal);
    EXPECT_TRUE(Same(zoomed, (Rect{100, 1283, 300, 1583})))
        << zoomed.top << "," << zoomed.left << "," << zoomed.bottom << "," << zoomed.right;
    // 220 on the main screen, 80 on the second.
    zoomed = ZoomedOut(Rect{100, 1060, 300, 1360}, &ideal);
    EXPECT_TRUE(Same(zoomed, (Rect{100, 977, 300, 1277})))
        << zoomed.top << "," << zoomed.left << "," << zoomed.bottom << "," << zoomed.right;
    // Equal parts: the first screen of the list.
    zoomed = ZoomedOut(Rect{100, 1130, 300, 1430}, &ideal);
    EXPECT_TRUE(Same(zoomed, (Rect{100, 977, 300, 1277})))
        << zoomed.top << "," << zoomed.left << "," << zoomed.bottom << "," << zoomed.right;
}

TEST_F(WindowZoom, ZoomingInComputesNothingAndRestoresTheUserState) {
    Rect content{100, 100, 200, 300};
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, content);
    Rect ideal{0, 0, 300, 400};
    UWindowZoom::ZoomTheWindow(w, inZoomOut, &ideal);
    Rect standard;
    GetWindowStandardState(w, &standard);
    Rect other{0, 0, 500, 500};
    UWindowZoom::ZoomTheWindow(w, inZoomIn, &other);
    Rect after, bounds;
    GetWindowStandardState(w, &after);
    GetWindowBounds(w, kWindowContentRgn, &bounds);
    EXPECT_TRUE(Same(after, standard));
    EXPECT_TRUE(Same(bounds, content));
}

TEST_F(WindowZoom, TheOffsetBringsASpanBackOntoTheScreen) {
    struct Case {
        short start, end, visibleStart, visibleEnd;
        short offset;
    };
    // A screen from 0 to 1000.
    const Case cases[] = {
        {-50, 1100, 0, 1000, 0},  // out on both sides
        {900, 1200, 900, 1000, -203},
        {-100, 200, 0, 200, 103},
        {100, 300, 100, 300, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UWindowZoom::CalculateOffsetAmount(c.start, c.end, c.visibleStart, c.visibleEnd, 0, 1000),
                  c.offset)
            << c.start << ".." << c.end;
}

TEST_F(WindowZoom, TheFrameIsMeasuredAroundTheContent) {
    WindowRef doc = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{100, 100, 200, 200});
    WindowRef floating = NewWindow(kFloatingWindowClass, kWindowNoAttributes, Rect{100, 300, 200, 400});
    EXPECT_EQ(UWindowZoom::GetTitleBarHeight(doc), 22);
    EXPECT_EQ(UWindowZoom::GetTitleBarHeight(floating), 21); // never less
    EXPECT_EQ(UWindowZoom::GetLeftBorder(doc), 0);
    EXPECT_EQ(UWindowZoom::GetRightBorder(doc), 0);
    EXPECT_EQ(UWindowZoom::GetBottomBorderHeight(doc), 0);
}

} // namespace
