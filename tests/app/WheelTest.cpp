// The mouse wheel over the program's windows: a notch scrolls the innermost
// scroll pane under the mouse three steps against the wheel, and nothing
// happens where no scroll pane is under it.
#include "tests/app/StartupFixture.h"

#include "carbon/events/CarbonEvents.h"
#include "carbon/windows/MacWindows.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

namespace {

// Sends made-up wheel events through the application's event target and compares the panorama's
// position before and after. The fixture builds one window with one scroll pane and parks its
// large contents in the middle, so that a scroll in either direction has room. The tests then vary
// the axis, the notches, the starting position and the place of the mouse.
constexpr Rect kWindowBounds{100, 100, 400, 500}; // content 400 wide, 300 high
constexpr short kPaneLeft = 20, kPaneTop = 30, kPaneWidth = 200, kPaneHeight = 150;
// The two steps differ so that a mix-up of the axes shows: one notch is 21 across but 30 down.
constexpr short kHStep = 7, kVStep = 10;

// Draws into its own port, as the program's windows do.
class PortWindow : public CWindow {
public:
    void IWindowFromRef(WindowRef macWindow, bool floating, CDesktop* desktop, CDirector* director) override {
        CWindow::IWindowFromRef(macWindow, floating, desktop, director);
        // Runs after the base class has set the window up, and fills the port in only if that left
        // it null.
        if (!fMacPort) fMacPort = GetWindowPort(macWindow);
    }
};

class WheelTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        // Must come before the window is built, which needs the application and the desktop.
        Start();
        auto* director = new CDirector(fApplication.get());
        fWindow = new PortWindow;
        fWindow->IWindowFromRef(NewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, kWindowBounds),
                                false, gDesktop, director);
        director->SetWindow(fWindow);
        fWindow->Show();
        fPane = new CScrollPane;
        fPane->IScrollPane(fWindow, director, kPaneWidth, kPaneHeight, kPaneLeft, kPaneTop, sizFIXEDLEFT,
                           sizFIXEDTOP, false, false, false);
        fPane->Show();
        auto* panorama = new CPanorama;
        // One pixel in from the pane on each side, so 198 by 148 inside 200 by 150.
        panorama->IPanorama(fPane, fPane, kPaneWidth - 2, kPaneHeight - 2, 1, 1, sizELASTIC, sizELASTIC);
        panorama->Show();
        fPane->InstallPanorama(panorama);
        LongRect contents{0, 0, 2000, 2000};
        panorama->SetBounds(&contents);
        fPane->SetSteps(kHStep, kVStep);
        LongPt middle{1000, 1000};
        // The bounds are set first, so that 1000, 1000 lies inside the contents. The largest move
        // in the table, 63 across, stays far from either end.
        panorama->ScrollTo(&middle, false);
        fPanorama = panorama;
    }

    // A wheel event as the system sends it to the application.
    static void Wheel(UInt16 axis, SInt32 delta, Point global) {
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, 'mous', 10, 0, kEventAttributeNone, &event), noErr);
        SetEventParameter(event, 'mwax', 'mwax', sizeof axis, &axis);
        SetEventParameter(event, 'mwdl', 'long', sizeof delta, &delta);
        SetEventParameter(event, 'mloc', 'QDpt', sizeof global, &global);
        // Sending runs the handlers before it returns, so a caller can read the new position at
        // once. Success is expected even where nothing scrolls.
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        ReleaseEvent(event);
    }
    static Point InContent(short h, short v) {
        // A Point holds the vertical value first. The spot 70 across and 80 down in the content
        // becomes v 180, h 170 on the screen.
        return Point{short(kWindowBounds.top + v), short(kWindowBounds.left + h)};
    }
    static Point OverThePane() { return InContent(kPaneLeft + 50, kPaneTop + 50); }
    LongPt Position() const {
        LongPt position;
        fPanorama->GetPosition(&position);
        return position;
    }

    PortWindow* fWindow = nullptr;
    CScrollPane* fPane = nullptr;
    CPanorama* fPanorama = nullptr;
};

struct WheelCase {
    const char* name;
    UInt16 axis;
    SInt32 delta;
    // The expected change of position, opposite in sign to delta.
    long dh, dv;
};

TEST_F(WheelTest, ANotchScrollsThreeStepsAgainstTheWheel) {
    const WheelCase cases[] = {
        {"up one notch", 1, 1, 0, -3 * kVStep},
        {"down two notches", 1, -2, 0, 6 * kVStep},
        {"left one notch", 2, 1, -3 * kHStep, 0},
        {"right three notches", 2, -3, 9 * kHStep, 0},
    };
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, since the scrolls add up: v goes from 1000 to 970 and then to
        // 1030.
        LongPt before = Position();
        Wheel(c.axis, c.delta, OverThePane());
        LongPt after = Position();
        EXPECT_EQ(after.h - before.h, c.dh);
        EXPECT_EQ(after.v - before.v, c.dv);
    }
}

TEST_F(WheelTest, TheWheelStopsAtTheEndOfTheContents) {
    LongPt top{0, 1000};
    fPanorama->ScrollTo(&top, false);
    // Already at the top, five notches up would lead to -150 if nothing held the position at 0.
    Wheel(1, 5, OverThePane());
    EXPECT_EQ(Position().v, 0);
}

TEST_F(WheelTest, NothingScrollsWhereNoScrollPaneIsUnderTheMouse) {
    // The first place is 20 pixels right of the pane's edge but still in the content, the second
    // is above the content, and the third lies beyond the window's right edge at 500.
    const struct {
        const char* name;
        Point where;
    } places[] = {
        {"beside the pane", InContent(kPaneLeft + kPaneWidth + 20, kPaneTop + 50)},
        {"on the title bar", Point{short(kWindowBounds.top - 5), short(kWindowBounds.left + 50)}},
        {"on the desktop", Point{20, 700}},
    };
    // Read once for all places, because none of the events may move the contents.
    LongPt before = Position();
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        Wheel(1, 1, place.where);
        EXPECT_EQ(Position().v, before.v);
        EXPECT_EQ(Position().h, before.h);
    }
}

} // namespace
