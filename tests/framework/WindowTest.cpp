// The framework window: its size limits, moving, growing and zooming within
// them, floating windows shown and hidden off the screen, suspension and
// closing.
#include "src/framework/windows/CWindow.h"

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/Sheets.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CDesktop.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/views/CPane.h"

#include <memory>

namespace {

// Counts the size changes the window asks for.
class CountingWindow : public CWindow {
public:
    // Counts requests, not results: a call that the limits turn into the present size still adds
    // one. A live drag sizes the window without coming through here.
    void ChangeSize(short width, short height) override {
        ++sizeChanges;
        CWindow::ChangeSize(width, height);
    }
    int sizeChanges = 0;
};

// An elastic pane that counts how often it follows the window's size.
class CountingPane : public CPane {
public:
    // The pane sits at 10, 10, so 280 by 180 leaves a margin of 10 on every side of a 300 by 200
    // window.
    CountingPane(CWindow* window, short width, short height)
        : CPane(window, window, width, height, 10, 10, sizELASTIC, sizELASTIC) {}
    void AdjustToEnclosure(const Rect* delta) override {
        ++adjustments;
        CPane::AdjustToEnclosure(delta);
    }
    int adjustments = 0;
};

// Rect runs top, left, bottom, right, so the content is 300 wide and 200 high.
constexpr Rect kDocBounds{100, 100, 300, 400};

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

class Window : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A global that outlives a single test, so it is set here and not taken as an earlier test
        // left it.
        gInBackground = false;
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
    }
    // The root goes before the desktop its windows were made on. The screen size is global and one
    // test changes it; others count on 1280 by 800, so it is put back here.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        SetMainScreenSize(1280, 800);
        ModelTest::TearDown();
    }

    // The system window is made first and then handed to the framework by IWindowFromRef, whose
    // second argument tells a floating window from an ordinary one and so follows the class. The
    // window starts hidden; tests show it with Select, Show or ShowFloat.
    CountingWindow* Make(Rect bounds, WindowClass windowClass = kDocumentWindowClass,
                         WindowAttributes attributes = kWindowStandardDocumentAttributes) {
        auto* director = new CDirector(fRoot.get());
        auto* window = new CountingWindow;
        window->IWindowFromRef(NewWindow(windowClass, attributes, bounds), windowClass == kFloatingWindowClass,
                               fDesktop.get(), director);
        director->SetWindow(window);
        return window;
    }
    // 150 wide and 100 high at 300, 300, well away from the place where a floating window first
    // shows.
    CountingWindow* Floating() {
        return Make(Rect{300, 300, 400, 450}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    }

    static Rect Bounds(CWindow* window) {
        Rect r;
        window->GetBounds(&r);
        return r;
    }
    static Point TopLeft(CWindow* window) {
        Rect r = Bounds(window);
        // Point takes v before h, the reverse of the argument order of Move.
        return Point{r.top, r.left};
    }
    static short Width(CWindow* window) { return short(Bounds(window).right - Bounds(window).left); }
    static short Height(CWindow* window) { return short(Bounds(window).bottom - Bounds(window).top); }

    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
};

// --- Size limits

TEST_F(Window, ANewWindowSizesFromAHundredPixelsToTheDesktop) {
    SetMainScreenSize(1024, 768); // a grey region 746 pixels high
    struct Case {
        short width, height;
        short expectWidth, expectHeight;
    };
    // Width and height are limited separately: 50 by 5000 becomes 100 by 746, one side raised and
    // the other cut. The last case lies exactly on a limit both ways and must stay as it is.
    const Case cases[] = {
        {50, 5000, 100, 746},
        {5000, 50, 1024, 100},
        {300, 200, 300, 200},
        {100, 746, 100, 746},
    };
    // SetUp made the desktop before the screen changed, so the limits have to come from the screen
    // as it is now.
    CWindow* w = Make(kDocBounds);
    for (const Case& c : cases) {
        w->ChangeSize(c.width, c.height);
        EXPECT_EQ(Width(w), c.expectWidth) << c.width;
        EXPECT_EQ(Height(w), c.expectHeight) << c.height;
    }
    // Without limits of its own, the window's ideal size is the largest one allowed.
    EXPECT_EQ(w->GetWindowIdealSize().v, 746);
    EXPECT_EQ(w->GetWindowIdealSize().h, 1024);
}

TEST_F(Window, TheSizeRectReplacesTheLimitsAndBoundsTheStandardState) {
    CWindow* w = Make(kDocBounds);
    // Not a place but two sizes: top and left are the least height and width, bottom and right the
    // greatest. Here that is 150 to 400 high and 200 to 500 wide.
    Rect limits{150, 200, 400, 500};
    w->SetSizeRect(&limits);
    w->ChangeSize(10, 10);
    EXPECT_EQ(Width(w), 200);
    EXPECT_EQ(Height(w), 150);
    w->ChangeSize(2000, 2000);
    EXPECT_EQ(Width(w), 500);
    EXPECT_EQ(Height(w), 400);
    Rect standard;
    GetWindowStandardState(w->GetMacWindow(), &standard);
    // The standard state is what zooming out goes to, so it must not exceed the new limits either.
    EXPECT_LE(standard.right - standard.left, 500);
    EXPECT_LE(standard.bottom - standard.top, 400);
}

TEST_F(Window, AWindowThatCannotBeResizedKeepsItsStandardState) {
    // Only a close box: without the resizable attribute, SetSizeRect must leave the standard state
    // alone, unlike in the test above.
    CWindow* w = Make(kDocBounds, kDocumentWindowClass, kWindowCloseBoxAttribute);
    Rect before;
    GetWindowStandardState(w->GetMacWindow(), &before);
    Rect limits{150, 200, 400, 500};
    w->SetSizeRect(&limits);
    Rect after;
    GetWindowStandardState(w->GetMacWindow(), &after);
    EXPECT_TRUE(Same(after, before));
}

// --- Geometry and panes

TEST_F(Window, TheFrameReachesAPixelBeyondThePortAndTheApertureIsThePort) {
    CWindow* w = Make(kDocBounds);
    LongRect frame, interior, aperture;
    w->GetFrame(&frame);
    w->GetInterior(&interior);
    w->GetAperture(&aperture);
    // The port is 200 high and 300 wide from 0, 0; the frame adds a pixel on each side, giving -1
    // to 201 and -1 to 301.
    EXPECT_EQ(frame.top, -1);
    EXPECT_EQ(frame.left, -1);
    EXPECT_EQ(frame.bottom, 201);
    EXPECT_EQ(frame.right, 301);
    for (const LongRect& r : {interior, aperture}) {
        EXPECT_EQ(r.top, 0);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.bottom, 200);
        EXPECT_EQ(r.right, 300);
    }
    LongRect inside{10, 20, 30, 40};
    Rect global;
    w->FrameToGlobalR(&inside, &global);
    // The content starts at 100, 100 on the screen, so 100 is added to every side.
    EXPECT_TRUE(Same(global, (Rect{110, 120, 130, 140})));
}

// An elastic pane follows the content's size however it changes.
TEST_F(Window, PanesFollowTheWindowsSize) {
    CWindow* w = Make(kDocBounds, kDocumentWindowClass, kWindowCloseBoxAttribute);
    w->Select();
    auto* pane = new CPane(w, w, 280, 180, 10, 10, sizELASTIC, sizELASTIC);
    auto paneSize = [pane] {
        LongRect frame;
        pane->GetFrame(&frame);
        return std::pair<long, long>{frame.right - frame.left, frame.bottom - frame.top};
    };
    // The content goes from 300 by 200 to 400 by 250, and the pane gains the same 100 and 50: 280
    // + 100 = 380, 180 + 50 = 230.
    w->ChangeSize(400, 250);
    EXPECT_EQ(paneSize(), (std::pair<long, long>{380, 230}));
    w->Zoom(inZoomOut);
    // The zoomed size depends on the screen, so the check is on the margins: 10 on each side, 20
    // in all.
    EXPECT_EQ(paneSize().first, Width(w) - 20);
    EXPECT_EQ(paneSize().second, Height(w) - 20);
    w->Zoom(inZoomIn);
    // Zooming in goes back to the size before the zoom, 400 by 250, and not to the one the window
    // was made with.
    EXPECT_EQ(paneSize(), (std::pair<long, long>{380, 230}));
}

// --- Growing and moving

// A window grows live: the drag sizes it, within its limits, and the panes
// follow that one change once; ChangeSize is left with nothing to do.
// Without live growing the drag only measures and ChangeSize sizes.
TEST_F(Window, TheGrowBoxChangesTheSizeOnceAndOnlyWhenItDiffers) {
    struct Case {
        short dh, dv;
        int changes;
        short width, height;
    };
    // The drag of 40, -30 gives 340 by 170. The two large drags stop at the least size, 100 by
    // 100, and at the grey region, 1280 by 778. The first does not move the mouse, and neither the
    // window nor the pane may change.
    const Case cases[] = {
        {0, 0, 0, 300, 200},
        {40, -30, 1, 340, 170},
        {-500, -500, 1, 100, 100},
        {2000, 2000, 1, 1280, 778},
    };
    for (bool live : {true, false}) {
        for (const Case& c : cases) {
            CountingWindow* w = Make(kDocBounds);
            // Clearing the live attribute makes the drag only measure, which leaves the sizing to
            // ChangeSize.
            if (!live) w->ChangeWindowAttributes(0, kWindowLiveResizeAttribute);
            w->Select();
            auto* pane = new CountingPane(w, 280, 180);
            // Five pixels in from the bottom right corner, at v 295, h 395, which lies in the grow
            // box.
            Point grow{short(kDocBounds.bottom - 5), short(kDocBounds.right - 5)};
            // The drag is set up before Resize is called, because Resize itself follows the mouse
            // from the press to the release.
            HeadlessPresenter::Drag(grow, Point{short(grow.v + c.dv), short(grow.h + c.dh)});
            Drain();
            EventRecord event{mouseDown, 0, 0, grow, 0};
            w->Resize(&event);
            // With live growing ChangeSize is not called even when the size changed; the pane's
            // count below is the same both ways.
            EXPECT_EQ(w->sizeChanges, live ? 0 : c.changes) << live << " " << c.dh;
            EXPECT_EQ(pane->adjustments, c.changes) << live << " " << c.dh;
            EXPECT_EQ(Width(w), c.width) << live << " " << c.dh;
            EXPECT_EQ(Height(w), c.height) << live << " " << c.dv;
            // Each pass makes its own window, so its director goes before the next pass and does
            // not pile up under fRoot.
            delete w->GetDirector();
        }
    }
}

TEST_F(Window, MovingCarriesTheZoomedWindowsUserState) {
    CWindow* w = Make(kDocBounds);
    w->Select();
    w->Zoom(inZoomOut);
    Point zoomed = TopLeft(w);
    // Move takes h first, then v. The window is zoomed at this point, so the same 50 and 60 must
    // also be added to the bounds it will zoom back to: 160, 150, 360, 450.
    w->Move(short(zoomed.h + 50), short(zoomed.v + 60));
    w->Zoom(inZoomIn); // through the Window Manager, as the window has the zoom box
    Rect back = kDocBounds;
    OffsetRect(&back, 50, 60);
    EXPECT_TRUE(Same(Bounds(w), back));
}

// --- Zooming

TEST_F(Window, ZoomingOutAndInReturnsToTheBounds) {
    // One window with the system's zoom box and one without; both must come back to exactly the
    // same bounds.
    const WindowAttributes attributes[] = {kWindowStandardDocumentAttributes, kWindowCloseBoxAttribute};
    for (WindowAttributes a : attributes) {
        CWindow* w = Make(kDocBounds, kDocumentWindowClass, a);
        w->Select();
        w->Zoom(inZoomOut);
        EXPECT_EQ(w->GetZoomState(), inZoomOut);
        // How large the zoomed window gets depends on the screen, so only growth is checked.
        EXPECT_GT(Width(w), 300) << a;
        w->Zoom(inZoomIn);
        EXPECT_EQ(w->GetZoomState(), inZoomIn);
        EXPECT_TRUE(Same(Bounds(w), kDocBounds)) << a;
        delete w->GetDirector();
    }
}

TEST_F(Window, ZoomPartZeroToggles) {
    CWindow* w = Make(kDocBounds, kDocumentWindowClass, kWindowCloseBoxAttribute);
    w->Select();
    // Zero picks the opposite of the present state: out the first time, in the second.
    w->Zoom(0);
    EXPECT_EQ(w->GetZoomState(), inZoomOut);
    EXPECT_FALSE(Same(Bounds(w), kDocBounds));
    w->Zoom(0);
    EXPECT_EQ(w->GetZoomState(), inZoomIn);
    EXPECT_TRUE(Same(Bounds(w), kDocBounds));
}

TEST_F(Window, TheUsersZoomReachesTheWindow) {
    CWindow* w = Make(kDocBounds);
    w->Select();
    w->UserZoom(inZoomOut);
    EXPECT_EQ(w->GetZoomState(), inZoomOut);
    w->UserZoom(inZoomIn);
    EXPECT_TRUE(Same(Bounds(w), kDocBounds));
}

// --- Floating windows

TEST_F(Window, AFloatingWindowFirstShowsAtFortyFortyAndComesBackWhereItStood) {
    CWindow* f = Floating();
    // The window was made at 300, 300, but no place to show it was set, so the first showing puts
    // it at 40, 40.
    f->ShowFloat();
    EXPECT_EQ(TopLeft(f).h, 40);
    EXPECT_EQ(TopLeft(f).v, 40);
    EXPECT_TRUE(f->IsVisible());
    // The framework keeps its own visible flag, so the system's is checked beside it.
    EXPECT_TRUE(IsWindowVisible(f->GetMacWindow()));
    EXPECT_EQ(fDesktop->CalcTopFloat(), f);

    // HideFloat has to remember this place before it moves the window away, as the next ShowFloat
    // returns to it.
    f->Move(200, 150);
    f->HideFloat();
    EXPECT_FALSE(f->IsVisible());
    EXPECT_EQ(fDesktop->CalcTopFloat(), nullptr);
    Rect desk;
    GetRegionBounds(GetGrayRgn(), &desk);
    // Hiding also moves the window, at least 1000 pixels past the right and bottom edges of the
    // grey region.
    EXPECT_GE(TopLeft(f).h, desk.right + 1000);
    EXPECT_GE(TopLeft(f).v, desk.bottom + 1000);

    f->ShowFloat();
    EXPECT_EQ(TopLeft(f).h, 200);
    EXPECT_EQ(TopLeft(f).v, 150);
    EXPECT_TRUE(f->IsVisible());
}

TEST_F(Window, ShowingAFloatingWindowTwiceMovesItNoMore) {
    CWindow* f = Floating();
    // v 70, h 90. The first ShowFloat uses this place; were the second to use it too, h would fall
    // back from 300 to 90.
    Point where{70, 90};
    f->SetShowFloatLoc(where);
    f->ShowFloat();
    f->Move(300, 300);
    f->ShowFloat(); // not hidden meanwhile: stays put
    EXPECT_EQ(TopLeft(f).h, 300);
}

TEST_F(Window, AnOrdinaryWindowIgnoresTheFloatingCalls) {
    CWindow* w = Make(kDocBounds);
    // The window was made hidden and is not floating, so the call must neither show it nor move it
    // to 40, 40.
    w->ShowFloat();
    EXPECT_FALSE(w->IsVisible());
    EXPECT_TRUE(Same(Bounds(w), kDocBounds));
}

// Selecting puts a floating window in front and shows it; activation is the
// desktop's and ShowWind's.
TEST_F(Window, SelectingAFloatingWindowShowsButDoesNotActivateIt) {
    CWindow* f = Floating();
    f->Select();
    EXPECT_TRUE(f->IsVisible());
    EXPECT_FALSE(f->PeekActive());
    // Hidden first, so that Show really has to bring the window back, which is where it becomes
    // active.
    f->Hide();
    f->Show();
    EXPECT_TRUE(f->PeekActive());
}

// --- Suspension

TEST_F(Window, AWindowHiddenAtSuspendComesBackToItsPlace) {
    CWindow* shown = Make(kDocBounds);
    // Never shown, so resuming must not bring it into view: only a window that suspension itself
    // hid is shown again.
    CWindow* hidden = Make(Rect{400, 500, 500, 700});
    shown->Select();
    shown->HideSuspend();
    hidden->HideSuspend();
    EXPECT_FALSE(shown->IsVisible());
    // Suspension moves the window as well as hiding it, so resuming has to restore both.
    EXPECT_FALSE(Same(Bounds(shown), kDocBounds));
    shown->ShowResume();
    hidden->ShowResume();
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_TRUE(Same(Bounds(shown), kDocBounds));
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_TRUE(Same(Bounds(hidden), (Rect{400, 500, 500, 700})));
}

// --- Closing

TEST_F(Window, ClosingAWindowThatHidesOnCloseOnlyHidesIt) {
    CWindow* w = Make(kDocBounds);
    w->SetHideOnClose(true);
    w->Select();
    w->Close();
    EXPECT_FALSE(w->IsVisible());
    // The director still stands under fRoot, which shows that the window was kept and can be
    // selected again.
    EXPECT_EQ(fRoot->CountDirectors(), 1);
    w->Select();
    w->UserClose();
    EXPECT_FALSE(w->IsVisible());
    EXPECT_EQ(fRoot->CountDirectors(), 1);
    w->SetHideOnClose(false);
    w->Close();
    // A real close takes the director away, so from here on only fRoot is asked and w is not used.
    EXPECT_EQ(fRoot->CountDirectors(), 0);
}

// The system's close, say from the window's close box under a presenter.
TEST_F(Window, TheSystemsCloseEventIsTheUsersClose) {
    CWindow* w = Make(kDocBounds);
    w->SetHideOnClose(true);
    w->Select();
    EventRef close = nullptr;
    // The event is made by hand with no parameters, so the window's own handler must know which
    // window is meant. One event serves both sends and is released at the end.
    ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, kEventAttributeNone, &close), noErr);
    EXPECT_EQ(SendEventToEventTarget(close, GetWindowEventTarget(w->GetMacWindow())), noErr);
    EXPECT_FALSE(w->IsVisible());
    // The system window must also survive a close that only hides.
    EXPECT_TRUE(IsValidWindowPtr(w->GetMacWindow()));
    w->SetHideOnClose(false);
    EXPECT_EQ(SendEventToEventTarget(close, GetWindowEventTarget(w->GetMacWindow())), noErr);
    EXPECT_EQ(fRoot->CountDirectors(), 0);
    ReleaseEvent(close);
}

TEST_F(Window, TheSystemIsToldTheSizeLimits) {
    CWindow* w = Make(kDocBounds);
    Rect limits{150, 200, 400, 500};
    w->SetSizeRect(&limits);
    struct Case {
        UInt32 kind;
        Point dims;
    };
    // Point is v, h, so 150, 200 means 150 high and 200 wide. The ideal size is again the greatest
    // one.
    const Case cases[] = {
        {kEventWindowGetMinimumSize, {150, 200}},
        {kEventWindowGetMaximumSize, {400, 500}},
        {kEventWindowGetIdealSize, {400, 500}},
    };
    for (const Case& c : cases) {
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, c.kind, 0, kEventAttributeNone, &event), noErr);
        EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(w->GetMacWindow())), noErr);
        // Cleared for each kind, so an answer from the case before cannot be taken for this one.
        Point dims{0, 0};
        ASSERT_EQ(GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof dims, nullptr, &dims),
                  noErr);
        EXPECT_EQ(dims.v, c.dims.v) << c.kind;
        EXPECT_EQ(dims.h, c.dims.h) << c.kind;
        ReleaseEvent(event);
    }
}

TEST_F(Window, TheTitleIsTheSystemWindows) {
    CWindow* w = Make(kDocBounds);
    EXPECT_TRUE(w->GetTitle() == TCFString(""));
    w->SetTitle(TCFString("Untitled Disc"));
    EXPECT_TRUE(w->GetTitle() == TCFString("Untitled Disc"));
    CFStringRef raw = nullptr;
    CopyWindowTitleAsCFString(w->GetMacWindow(), &raw);
    EXPECT_TRUE(TCFString(raw) == TCFString("Untitled Disc"));
    // By Core Foundation's naming rule a Copy call hands over a reference, which the test has to
    // release.
    CFRelease(raw);
}

TEST_F(Window, AttributesAreTestedForAllOrAny) {
    CWindow* w = Make(kDocBounds, kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowResizableAttribute);
    // True asks for all the bits, false for at least one. With a close box and no zoom box, the
    // same pair of bits fails the first way and passes the second.
    EXPECT_TRUE(w->TestWindowAttributes(kWindowCloseBoxAttribute | kWindowResizableAttribute, true));
    EXPECT_FALSE(w->TestWindowAttributes(kWindowCloseBoxAttribute | kWindowFullZoomAttribute, true));
    EXPECT_TRUE(w->TestWindowAttributes(kWindowCloseBoxAttribute | kWindowFullZoomAttribute, false));
    // The first argument holds the bits to set, the second those to clear.
    w->ChangeWindowAttributes(kWindowFullZoomAttribute, kWindowCloseBoxAttribute);
    EXPECT_TRUE(w->TestWindowAttributes(kWindowFullZoomAttribute, true));
    EXPECT_FALSE(w->TestWindowAttributes(kWindowCloseBoxAttribute, false));
    // One bit cannot be both set and cleared, and the call throws instead of choosing.
    EXPECT_THROW(w->ChangeWindowAttributes(kWindowCloseBoxAttribute, kWindowCloseBoxAttribute), LException);
    EXPECT_FALSE(w->IsDrawerWindow());
}

} // namespace
