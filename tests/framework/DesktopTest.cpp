// The desktop: the order of the windows (modal, floating, sheets), which one
// is active, showing and hiding, the parts of a click, dragging, multiple
// clicks, the cursor, and a window drawing what its update asks for.
#include "src/framework/windows/CDesktop.h"

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDecorator.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/views/CView.h"
#include "src/framework/windows/CWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Command numbers are the menu id times 100 plus the item.
class TestBartender : public CBartender {
public:
    // Stands in for the real menu handling: it counts the calls for an update and computes command
    // numbers instead of looking them up. Item 2 of menu 129 becomes 12902.
    TestBartender() : CBartender(0, 0, false) {}
    void UpdateAllMenus() override { ++menuUpdates; }
    long FindCmdNumber(short menuID, short item) override { return menuID * 100L + item; }
    int menuUpdates = 0;
};

// Notes the commands it gets and carries none of them out, so a test can tell which director a
// command reached without side effects.
class TestDirector : public CDirector {
public:
    explicit TestDirector(CDirectorOwner* owner) : CDirector(owner) {}
    void DoCommand(long command) override { commands.push_back(command); }
    std::vector<long> commands;
};

// Notes the clicks its views take, in local coordinates.
class TestWindow : public CWindow {
public:
    void DoClick(Point hitPt, short, long) override { clicks.push_back(hitPt); }
    void Update() override {
        // Counts the call and then lets CWindow do the update, so the invalid part really is drawn
        // and a second update finds nothing left.
        ++updates;
        CWindow::Update();
    }
    std::vector<Point> clicks;
    int updates = 0;
};

// Two rectangles over the erased background, in the colour of the moment.
class PaintedWindow : public TestWindow {
public:
    void DrawContent() override {
        // The inherited drawing erases the background, so it must come before the rectangles or it
        // would wipe them out.
        CWindow::DrawContent();
        RGBForeColor(&color);
        Rect left{2, 2, 14, 8}, right{6, 10, 18, 16};
        PaintRect(&left);
        PaintRect(&right);
        // The foreground colour stays with the port, so black is put back for whatever is drawn
        // next.
        RGBColor black{0, 0, 0};
        RGBForeColor(&black);
    }
    RGBColor color{0xFFFF, 0, 0};
};

// The desktop counts its own clicks too.
class TestDesktop : public CDesktop {
public:
    // Receives the clicks no window takes. The points noted here are global, unlike those a
    // TestWindow notes.
    void DoClick(Point hitPt, short, long) override { clicks.push_back(hitPt); }
    std::vector<Point> clicks;
};

// Rectangles are top, left, bottom, right, and points are v before h. The five windows and their
// title bars don't overlap, so a point in one hits that window whatever the order, and kEmptyDesk
// lies below and to the right of them all.
constexpr Rect kBoundsA{100, 100, 300, 400};
constexpr Rect kBoundsB{150, 450, 350, 750};
constexpr Rect kBoundsC{400, 100, 600, 400};
constexpr Rect kDialogBounds{200, 800, 300, 1000};
constexpr Rect kFloatBounds{500, 800, 600, 900};
constexpr Point kEmptyDesk{700, 1200};

// In the window's local coordinates this point is h 100, v 20. The window must be wider than 100
// pixels: kFloatBounds is exactly that wide, and the point would fall just outside it.
Point ContentOf(const Rect& r) {
    return Point{short(r.top + 20), short(r.left + 100)};
}
// Ten pixels above the content is inside the 22-pixel title bar, and 100 to the right is clear of
// the close box. For kBoundsA that is v 90, h 200.
Point TitleBarOf(const Rect& r) {
    return Point{short(r.top - 10), short(r.left + 100)};
}
Point CloseBoxOf(const Rect& r) {
    return Point{short(r.top - 10), short(r.left + 12)};
}

// Makes the desktop, the root director and the menu handling the framework reaches through
// globals, and offers helpers to build windows, read both window orders and dispatch queued mouse
// events.
class Desktop : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // These globals outlive a test. Without the reset, the first click could count as a second
        // one to the last click of the test before.
        gInBackground = false;
        gLastViewHit = nullptr;
        gLastMouseDown = EventRecord{};
        gLastMouseUp = EventRecord{};
        fDesktop = std::make_unique<TestDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
        // Until a window's director becomes active, the root takes the commands.
        gGopher = fRoot.get();
        gBartender = &fBartender;
    }
    // The windows go with their directors, before the platform's windows are
    // reset.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        // The globals point into the fixture, so they are cleared before it goes.
        gDesktop = nullptr;
        gBartender = nullptr;
        gGopher = nullptr;
        gInBackground = false;
        ModelTest::TearDown();
    }

    // Builds a system window, wraps it in a W and gives it a TestDirector of its own under fRoot.
    // The window starts hidden; a test has to Show or Select it. Deleting its director removes it.
    template <class W = TestWindow>
    W* Window(Rect bounds, WindowClass windowClass = kDocumentWindowClass, bool modal = false,
              bool floating = false) {
        auto* director = new TestDirector(fRoot.get());
        // Document windows get the standard attributes, which the tests of the close and grow
        // boxes depend on. The other classes get none.
        WindowAttributes attributes = windowClass == kDocumentWindowClass
                                          ? WindowAttributes(kWindowStandardDocumentAttributes)
                                          : WindowAttributes(kWindowNoAttributes);
        WindowRef macWindow = NewWindow(windowClass, attributes, bounds);
        auto* window = new W;
        window->IWindowFromRef(macWindow, floating, fDesktop.get(), director);
        window->SetModal(modal);
        director->SetWindow(window);
        return window;
    }
    TestWindow* Dialog() { return Window(kDialogBounds, kMovableModalWindowClass, true); }
    TestWindow* Floating() { return Window(kFloatBounds, kFloatingWindowClass, false, true); }

    static TestDirector* DirectorOf(CWindow* window) {
        // Holds because Window() gives its windows no other kind of director. It wouldn't for a
        // window made another way.
        return static_cast<TestDirector*>(window->GetDirector());
    }

    // The desktop's own order, hidden windows included and floating ones not. NthWindow counts
    // from 1.
    std::vector<CWindow*> List() const {
        std::vector<CWindow*> list;
        for (long i = 1; i <= fDesktop->GetNumWindows(); ++i)
            list.push_back(fDesktop->NthWindow(i));
        return list;
    }

    // The framework windows in the system's order, front first, visible only.
    static std::vector<CWindow*> SystemOrder() {
        // Comparing this with List() shows whether the desktop's list and the system's order
        // agree. System windows without a CWindow are left out.
        std::vector<CWindow*> order;
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
            if (IsWindowVisible(w))
                if (CWindow* window = CWindow::FromMacWindow(w)) order.push_back(window);
        return order;
    }

    // Dispatches the queued mouse events as the switchboard does.
    void DispatchMouse() {
        EventRecord e;
        while (GetNextEvent(mDownMask | mUpMask, &e)) {
            if (e.what == mouseDown) {
                fDesktop->DispatchClick(&e);
                // Stored after the dispatch, so while DispatchClick runs the global still
                // describes the press before, which a multiple click is measured against.
                gLastMouseDown = e;
            } else {
                gLastMouseUp = e;
            }
        }
    }

    // Queues a press and release at a global point and dispatches them at once, so the effects are
    // there when it returns.
    void ClickAt(Point where, EventModifiers modifiers = 0) {
        HeadlessPresenter::Click(where, modifiers);
        DispatchMouse();
    }

    std::unique_ptr<TestDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
    TestBartender fBartender;
};

using Windows = std::vector<CWindow*>;

// --- Order and activation

TEST_F(Desktop, FloatingWindowsListFrontFirstAndOthersAtTheBack) {
    // Windows join at the back of the list, hence a before b. The floating ones are kept apart
    // from it: they have index 0, don't add to the count, and the visiting calls below pass them
    // by.
    TestWindow* a = Window(kBoundsA);
    TestWindow* f1 = Floating();
    TestWindow* b = Window(kBoundsB);
    TestWindow* f2 = Floating();
    EXPECT_EQ(List(), (Windows{a, b}));
    EXPECT_EQ(fDesktop->GetNumWindows(), 2);
    EXPECT_EQ(fDesktop->GetWindowIndex(b), 2);
    EXPECT_EQ(fDesktop->GetWindowIndex(f1), 0);
    EXPECT_EQ(fDesktop->GetTopWindow(), nullptr); // none shown yet
    f1->Show();
    f2->Show();
    EXPECT_EQ(fDesktop->CalcTopFloat(), f2);
    // Any number of floating windows can be active together, whereas among documents it is the top
    // one.
    EXPECT_TRUE(f1->IsActive());
    EXPECT_TRUE(f2->IsActive());

    Windows visited;
    fDesktop->DoForEachWindow([](CWindow* w, void* seen) { static_cast<Windows*>(seen)->push_back(w); },
                              &visited);
    EXPECT_EQ(visited, (Windows{a, b}));
    auto floating = [](CWindow* w, void*) { return w->IsFloating(); };
    // Two floating windows are up, yet none is found, since the search goes through the ordinary
    // list.
    EXPECT_EQ(fDesktop->FirstSuccessWindow(floating, nullptr), nullptr);
    auto isB = [](CWindow* w, void* b) { return w == b; };
    EXPECT_EQ(fDesktop->FirstSuccessWindow(isB, b), b);
}

// One Select has to move four things together: the desktop's list, the system's order, the active
// window with its director, and gGopher, which decides where commands go.
TEST_F(Desktop, SelectingAWindowMakesItTheActiveOneInFront) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    a->Select();
    b->Select();
    EXPECT_EQ(fDesktop->GetTopWindow(), b);
    EXPECT_EQ(List(), (Windows{b, a}));
    EXPECT_EQ(SystemOrder(), (Windows{b, a}));
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());
    EXPECT_TRUE(DirectorOf(b)->IsActive());
    EXPECT_FALSE(DirectorOf(a)->IsActive());
    EXPECT_EQ(gGopher, DirectorOf(b));
    EXPECT_TRUE(IsWindowActive(b->GetMacWindow()));
}

TEST_F(Desktop, ADocumentSelectedUnderAModalDialogStaysBehindIt) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    TestWindow* dialog = Dialog();
    a->Select();
    b->Select();
    dialog->Select();
    ASSERT_EQ(fDesktop->GetTopWindow(), dialog);

    // The order was dialog, b, a. Selecting a lifts it past b but stops behind the dialog, and
    // neither it nor its director becomes active.
    a->Select();
    EXPECT_EQ(fDesktop->GetTopWindow(), dialog);
    EXPECT_TRUE(dialog->IsActive());
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(DirectorOf(a)->IsActive());
    EXPECT_TRUE(a->IsVisible());
    EXPECT_EQ(List(), (Windows{dialog, a, b}));
    EXPECT_EQ(SystemOrder(), (Windows{dialog, a, b}));
    EXPECT_TRUE(IsWindowActive(dialog->GetMacWindow()));
    bool visible = false;
    EXPECT_EQ(fDesktop->GetLastModal(&visible), dialog);
    EXPECT_TRUE(visible);
}

TEST_F(Desktop, TheLastModalEndsTheLeadingRunOfModalWindows) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* first = Dialog();
    TestWindow* second = Dialog();
    // Starts out true to show that the call clears it even when it finds no modal window.
    bool visible = true;
    // The list is a, first, second at this point. The run is counted from the front, so a document
    // in the lead makes it empty although two modal windows follow.
    EXPECT_EQ(fDesktop->GetLastModal(&visible), nullptr); // a document leads
    EXPECT_FALSE(visible);
    a->Select();
    second->Select();
    first->Select();
    EXPECT_EQ(List(), (Windows{first, second, a}));
    EXPECT_EQ(fDesktop->GetLastModal(&visible), second);
    EXPECT_TRUE(visible);
    // Hidden modal windows still count towards the run. The result stays the same, and just the
    // flag tells that nothing of it can be seen.
    first->Hide();
    second->Hide();
    EXPECT_EQ(fDesktop->GetLastModal(&visible), second);
    EXPECT_FALSE(visible);
}

TEST_F(Desktop, ASelectedSheetBringsItsParentRightBehindIt) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    TestWindow* sheet = Window(Rect{0, 0, 100, 200}, kSheetWindowClass);
    sheet->SetSheetWindowParent(a);
    a->Select();
    b->Select();
    // The sheet is attached while b is in front, so selecting it must lift two windows: the sheet
    // to the front and a, its parent, past b.
    ASSERT_EQ(ShowSheetWindow(sheet->GetMacWindow(), a->GetMacWindow()), noErr);

    sheet->Select();
    EXPECT_EQ(List(), (Windows{sheet, a, b}));
    EXPECT_EQ(SystemOrder(), (Windows{sheet, a, b}));
    EXPECT_EQ(fDesktop->GetTopWindow(), sheet);
    EXPECT_EQ(fDesktop->GetTopSheetWindow(), sheet);
    EXPECT_EQ(fDesktop->GetWindowSheetWindow(a), sheet);
    EXPECT_EQ(fDesktop->GetWindowSheetWindow(b), nullptr);
    EXPECT_TRUE(sheet->IsActive());
    EXPECT_FALSE(b->IsActive());
    // The sheet covers its parent: the parent is not activated meanwhile.
    a->Activate();
    EXPECT_FALSE(a->IsActive());
}

TEST_F(Desktop, DocumentsGoBehindTheFloatingWindows) {
    // Here a is selected after f is shown and still ends up behind it in the system's order.
    // GetTopWindow passes over floating windows, so it answers a, and both are active.
    TestWindow* a = Window(kBoundsA);
    TestWindow* f = Floating();
    f->Show();
    a->Select();
    EXPECT_EQ(SystemOrder(), (Windows{f, a}));
    EXPECT_EQ(fDesktop->GetTopWindow(), a);
    EXPECT_EQ(fDesktop->GetTopFloat(), f);
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(f->IsActive());
}

TEST_F(Desktop, SystemWindowsInFrontGoBehindOnSelection) {
    TestWindow* a = Window(kBoundsA);
    a->Select();
    WindowRef system = NewWindow(kDocumentWindowClass, 0, Rect{50, 50, 90, 90});
    // A negative window kind marks a system window. It has no CWindow, so the desktop's list
    // doesn't know it and the order has to be checked with the system's calls.
    SetWindowKind(system, -1);
    ShowWindow(system);
    BringToFront(system);
    ASSERT_EQ(FrontWindow(), system);

    // To the desktop a is on top already, but Select must not stop at that: the system window
    // still has to go behind.
    a->Select();
    EXPECT_EQ(FrontWindow(), a->GetMacWindow());
    EXPECT_EQ(GetNextWindow(a->GetMacWindow()), system);
    EXPECT_TRUE(DirectorOf(a)->IsActive());
}

// Show makes a window visible at its place in the order, and Select is what brings it forward. So
// b appears behind a and takes nothing from it.
TEST_F(Desktop, ShowingAWindowBehindTheTopOneLeavesTheTopActive) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    a->Select();
    b->Show();
    EXPECT_EQ(fDesktop->GetTopWindow(), a);
    EXPECT_TRUE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
    EXPECT_TRUE(b->IsVisible());
}

TEST_F(Desktop, HidingTheActiveWindowActivatesTheNextVisibleOne) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    TestWindow* c = Window(kBoundsC);
    c->Select();
    b->Select();
    a->Select();
    // Hiding b leaves it second in the list. When a goes too, the search for the next top window
    // has to step over b and reach c.
    b->Hide();
    ASSERT_EQ(List(), (Windows{a, b, c}));

    a->Hide();
    EXPECT_EQ(fDesktop->GetTopWindow(), c);
    EXPECT_TRUE(c->IsActive());
    EXPECT_TRUE(DirectorOf(c)->IsActive());
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(DirectorOf(a)->IsActive());
    EXPECT_FALSE(IsWindowVisible(a->GetMacWindow()));

    // With no visible window left there is no top window, though the list still holds all three.
    c->Hide();
    EXPECT_EQ(fDesktop->GetTopWindow(), nullptr);
}

TEST_F(Desktop, SetIndexRefusesToPassAModalWindow) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    TestWindow* dialog = Dialog();
    b->Select();
    a->Select();
    dialog->Select();
    ASSERT_EQ(List(), (Windows{dialog, a, b}));

    // Index 1 would put b in front of the dialog. The call refuses and leaves the order untouched.
    EXPECT_FALSE(fDesktop->SetIndex(b, 1));
    EXPECT_EQ(SystemOrder(), (Windows{dialog, a, b}));
    EXPECT_TRUE(fDesktop->SetIndex(a, 2)); // where it is
    EXPECT_TRUE(fDesktop->SetIndex(b, 2)); // forward, behind the dialog
    EXPECT_EQ(SystemOrder(), (Windows{dialog, b, a}));
    EXPECT_EQ(List(), (Windows{dialog, b, a}));  // the list follows the system's order
    // An index past the end means the last place. The modal window itself may go back behind
    // documents; it is passing one from behind that is refused.
    EXPECT_TRUE(fDesktop->SetIndex(dialog, 99)); // behind the last of the list
    EXPECT_EQ(SystemOrder(), (Windows{b, a, dialog}));
    EXPECT_EQ(List(), (Windows{b, a, dialog}));
}

TEST_F(Desktop, BehindAnotherProgramSelectionMovesOnlyTheDirectors) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    a->Select();
    // In the background the order and the directors still change, but windows aren't drawn active.
    // So b's director is active while b is not, until Resume brings the two together.
    gInBackground = true;
    b->Select();
    EXPECT_EQ(fDesktop->GetTopWindow(), b);
    EXPECT_FALSE(DirectorOf(a)->IsActive());
    EXPECT_TRUE(DirectorOf(b)->IsActive());
    EXPECT_FALSE(b->PeekActive());

    // Coming back, the director marked while behind gets its window active.
    gInBackground = false;
    DirectorOf(b)->Resume();
    EXPECT_TRUE(b->IsActive());
    EXPECT_EQ(gGopher, DirectorOf(b));
}

TEST_F(Desktop, DeactivatingTheDesktopDeactivatesTheTopAndFloatingWindows) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* f = Floating();
    // Both kinds are active before the desktop is deactivated: a as the top document and f as a
    // floating window. Activating the desktop must bring both back without another Select.
    a->Select();
    f->Select();
    fDesktop->Deactivate();
    EXPECT_FALSE(fDesktop->IsActive());
    EXPECT_FALSE(a->PeekActive());
    EXPECT_FALSE(f->PeekActive());
    fDesktop->Activate();
    EXPECT_TRUE(a->IsActive());
    EXPECT_TRUE(f->IsActive());
}

TEST_F(Desktop, HidingAndShowingTheDesktopTakesEveryWindowAlong) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* f = Floating();
    a->Select();
    f->Select();
    // The windows are hidden along with the desktop, floating ones too, so no top window is left.
    // Show brings them back with a on top again.
    fDesktop->Hide();
    EXPECT_FALSE(IsWindowVisible(a->GetMacWindow()));
    EXPECT_FALSE(IsWindowVisible(f->GetMacWindow()));
    EXPECT_EQ(fDesktop->GetTopWindow(), nullptr);
    fDesktop->Show();
    EXPECT_TRUE(IsWindowVisible(a->GetMacWindow()));
    EXPECT_TRUE(IsWindowVisible(f->GetMacWindow()));
    EXPECT_EQ(fDesktop->GetTopWindow(), a);
}

// --- Clicks

TEST_F(Desktop, AClickIntoABackgroundWindowUnderAModalDialogOnlyBeeps) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* dialog = Dialog();
    a->Select();
    dialog->Select();
    // Content, title bar, close box and bare desk are separate parts of a click, so the modal
    // dialog has to be respected in each of them: no selecting, dragging or closing, and no click
    // for the desktop.
    const Point places[] = {ContentOf(kBoundsA), TitleBarOf(kBoundsA), CloseBoxOf(kBoundsA), kEmptyDesk};
    for (Point where : places) {
        // The count runs on from click to click, so each one is measured against the value just
        // before it.
        UInt32 beeps = HeadlessPresenter::BeepCount();
        ClickAt(where);
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, 1u) << where.h << "," << where.v;
    }
    EXPECT_EQ(fDesktop->GetTopWindow(), dialog);
    EXPECT_EQ(SystemOrder(), (Windows{dialog, a}));
    EXPECT_TRUE(a->clicks.empty());
    EXPECT_TRUE(fDesktop->clicks.empty());
    EXPECT_TRUE(IsWindowVisible(a->GetMacWindow()));

    // The dialog itself still takes clicks.
    ClickAt(ContentOf(kDialogBounds));
    ASSERT_EQ(dialog->clicks.size(), 1u);
    // kDialogBounds starts at h 800, v 200, and the click at h 900, v 220 arrives in local
    // coordinates.
    EXPECT_EQ(dialog->clicks[0].h, 100);
    EXPECT_EQ(dialog->clicks[0].v, 20);
}

TEST_F(Desktop, TheMenuBarWorksUnderAModalDialog) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* dialog = Dialog();
    a->Select();
    dialog->Select();
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(129, 0, &menu), noErr);
    AppendMenuItemTextWithCFString(menu, CFSTR("One"), 0, 0, nullptr);
    AppendMenuItemTextWithCFString(menu, CFSTR("Two"), 0, 0, nullptr);
    InsertMenu(menu, 0);

    UInt32 beeps = HeadlessPresenter::BeepCount();
    // Queues the choice of the second item. The menus are updated once, and the command 129 * 100
    // + 2 goes to the director of the dialog, the active one.
    HeadlessPresenter::ChooseMenuItem(129, 2);
    DispatchMouse();
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps);
    EXPECT_EQ(fBartender.menuUpdates, 1);
    EXPECT_EQ(DirectorOf(dialog)->commands, (std::vector<long>{12902}));
    // No menu title stays highlighted once the command is done.
    EXPECT_EQ(GetMenuHilite(), 0);
    ReleaseMenu(menu);
}

TEST_F(Desktop, AClickIntoAnInactiveWindowSelectsItAndActsOnlyWhenItAsks) {
    struct Case {
        bool actClick;
        size_t clicks;
    };
    // Without SetActClick the first click is used up by the selection, so the counts are 0 and
    // then 1. With it the same click also acts, giving 1 and then 2.
    for (Case c : {Case{false, 0}, Case{true, 1}}) {
        TestWindow* a = Window(kBoundsA);
        TestWindow* b = Window(kBoundsB);
        a->SetActClick(c.actClick);
        a->Select();
        b->Select();
        ClickAt(ContentOf(kBoundsA));
        EXPECT_EQ(fDesktop->GetTopWindow(), a);
        EXPECT_TRUE(a->IsActive());
        EXPECT_EQ(a->clicks.size(), c.clicks) << c.actClick;
        ClickAt(ContentOf(kBoundsA)); // active now: always taken
        EXPECT_EQ(a->clicks.size(), c.clicks + 1) << c.actClick;
        // Deleting the directors removes both windows, so the next case doesn't find old ones at
        // the same bounds.
        delete DirectorOf(a);
        delete DirectorOf(b);
    }
}

TEST_F(Desktop, AWindowThatTakesNoClicksLeavesThemToTheDesktop) {
    TestWindow* a = Window(kBoundsA);
    a->SetWantsClicks(false);
    a->Select();
    ClickAt(ContentOf(kBoundsA));
    EXPECT_TRUE(a->clicks.empty());
    ASSERT_EQ(fDesktop->clicks.size(), 1u);
    // 200 is the global position; a's local one would be 100. The click goes to the desktop as if
    // a weren't there, and gLastViewHit says so too.
    EXPECT_EQ(fDesktop->clicks[0].h, ContentOf(kBoundsA).h);
    EXPECT_EQ(gLastViewHit, fDesktop.get());
}

TEST_F(Desktop, ClicksFourPixelsApartAreTheSamePlaceAndFiveAreNot) {
    struct Case {
        short dh, dv;
        short clicks;
    };
    // Each direction is judged on its own: (-4, -4) counts as the same place although it is more
    // than five pixels away in a straight line, and (4, 5) fails on dv alone.
    const Case cases[] = {{4, 0, 2}, {0, 4, 2}, {-4, -4, 2}, {5, 0, 1}, {0, -5, 1}, {4, 5, 1}};
    for (const Case& c : cases) {
        // The clock runs in nanoseconds, so this is two seconds. The cases start from the same
        // point, and without the pause their first click could join the last one of the case
        // before.
        fClock.Advance(2'000'000'000); // no double click with the case before
        ClickAt(Point{400, 400});
        ASSERT_EQ(gClicks, 1);
        ClickAt(Point{short(400 + c.dv), short(400 + c.dh)});
        EXPECT_EQ(gClicks, c.clicks) << c.dh << "," << c.dv;
    }
}

TEST_F(Desktop, ClicksCountOnlyOnOneViewWithinTheDoubleClickTime) {
    TestWindow* a = Window(kBoundsA);
    a->Select();
    ClickAt(ContentOf(kBoundsA));
    ClickAt(ContentOf(kBoundsA));
    ClickAt(ContentOf(kBoundsA));
    // The count isn't limited to double clicks; it goes on as long as the view, the place and the
    // time fit.
    EXPECT_EQ(gClicks, 3);
    EXPECT_EQ(gLastViewHit, a);
    ClickAt(kEmptyDesk); // another view
    EXPECT_EQ(gClicks, 1);
    EXPECT_EQ(gLastViewHit, fDesktop.get());
    ClickAt(kEmptyDesk);
    EXPECT_EQ(gClicks, 2);
    // GetDblTime is in ticks of a sixtieth of a second. With 30 ticks this would be 500 ms plus 20
    // ms; the extra is longer than one tick, so rounding to ticks can't leave the click within the
    // time.
    fClock.Advance(std::int64_t(GetDblTime()) * 1'000'000'000 / 60 + 20'000'000); // just past it
    ClickAt(kEmptyDesk);
    EXPECT_EQ(gClicks, 1);
}

TEST_F(Desktop, ACommandDragMovesABackgroundWindowWithoutBringingItForward) {
    for (bool command : {true, false}) {
        TestWindow* a = Window(kBoundsA);
        TestWindow* b = Window(kBoundsB);
        // Selected in this order, b is the background window in both turns. The drag moves it by
        // 30 across and 40 down either way, to left 480 and top 190; the command key decides just
        // whether it comes forward.
        b->Select();
        a->Select();
        HeadlessPresenter::Drag(TitleBarOf(kBoundsB),
                                Point{short(TitleBarOf(kBoundsB).v + 40), short(TitleBarOf(kBoundsB).h + 30)},
                                command ? cmdKey : 0);
        DispatchMouse();
        Rect moved;
        b->GetBounds(&moved);
        EXPECT_EQ(moved.left, kBoundsB.left + 30) << command;
        EXPECT_EQ(moved.top, kBoundsB.top + 40) << command;
        CWindow* front = command ? static_cast<CWindow*>(a) : b;
        EXPECT_EQ(fDesktop->GetTopWindow(), front) << command;
        EXPECT_EQ(SystemOrder().front(), front) << command;
        delete DirectorOf(a);
        delete DirectorOf(b);
    }
}

TEST_F(Desktop, DraggingAWindowWithASheetSelectsTheSheet) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(kBoundsB);
    TestWindow* sheet = Window(Rect{0, 0, 100, 200}, kSheetWindowClass);
    sheet->SetSheetWindowParent(a);
    a->Select();
    ASSERT_EQ(ShowSheetWindow(sheet->GetMacWindow(), a->GetMacWindow()), noErr);
    // Puts b in front, so the press on the parent has an order to change.
    b->Select();
    // Start and end are the same point, so this is a press in the title bar without movement.
    // Selecting a alone would leave its sheet behind; the sheet becomes the top window with a
    // right after it.
    HeadlessPresenter::Drag(TitleBarOf(kBoundsA), TitleBarOf(kBoundsA));
    DispatchMouse();
    EXPECT_EQ(fDesktop->GetTopWindow(), sheet);
    EXPECT_EQ(List(), (Windows{sheet, a, b}));
}

TEST_F(Desktop, TheCloseBoxClosesTheWindowOrOnlyHidesIt) {
    TestWindow* hiding = Window(kBoundsA);
    // With this set the close box just hides the window: it stays in the desktop's list and keeps
    // its director.
    hiding->SetHideOnClose(true);
    hiding->Select();
    HeadlessPresenter::Drag(CloseBoxOf(kBoundsA), CloseBoxOf(kBoundsA));
    DispatchMouse();
    EXPECT_FALSE(hiding->IsVisible());
    EXPECT_EQ(fDesktop->GetNumWindows(), 1);

    TestWindow* closing = Window(kBoundsB);
    closing->Select();
    HeadlessPresenter::Drag(CloseBoxOf(kBoundsB), CloseBoxOf(kBoundsB));
    DispatchMouse(); // the director closes and deletes it
    // The pointer closing is dead from here on, so the outcome is read from the list and the root.
    // The hidden window remains, which explains one director but no top window.
    EXPECT_EQ(List(), (Windows{hiding}));
    EXPECT_EQ(fDesktop->GetTopWindow(), nullptr);
    EXPECT_EQ(fRoot->CountDirectors(), 1);
}

TEST_F(Desktop, TheGrowBoxResizesWithinTheDesktopAndAHundredPixels) {
    struct Case {
        short dh, dv;
        short width, height;
    };
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    // The tallest a window may become: the screen less the menu bar.
    short deskHeight = short(screen.bounds.bottom - GetMBarHeight());
    // kBoundsA is 300 wide and 200 high. The second case would give 50 by 50 and is held at 100
    // each way; the third would go past the screen and is held at the desktop's size.
    const Case cases[] = {
        {50, 60, 350, 260},                            // kBoundsA grown
        {-250, -150, 100, 100},                        // not below 100 x 100
        {2000, 2000, screen.bounds.right, deskHeight}, // not beyond the desktop
    };
    for (const Case& c : cases) {
        TestWindow* a = Window(kBoundsA);
        a->Select();
        // Five pixels inside the bottom right corner, v 295, h 395, which is within the grow box.
        // The size changes by the distance dragged, not to where the mouse ends.
        Point grow{short(kBoundsA.bottom - 5), short(kBoundsA.right - 5)};
        HeadlessPresenter::Drag(grow, Point{short(grow.v + c.dv), short(grow.h + c.dh)});
        DispatchMouse();
        Rect size;
        a->GetBounds(&size);
        EXPECT_EQ(size.right - size.left, c.width) << c.dh;
        EXPECT_EQ(size.bottom - size.top, c.height) << c.dv;
        delete DirectorOf(a);
    }
}

TEST_F(Desktop, TheDesktopDeletesTheWindowsLeftAndTheirDirectorsLetGo) {
    TestWindow* a = Window(kBoundsA);
    TestDirector* director = DirectorOf(a);
    a->Select();
    // Turns TearDown's order round: the desktop goes first and deletes the window. The director
    // survives and must drop its pointer, or it would reach for a deleted window when fRoot goes.
    fDesktop.reset();
    gDesktop = nullptr;
    EXPECT_EQ(director->GetWindow(), nullptr);
}

// --- The cursor

TEST_F(Desktop, TheCursorRegionIsTheMenuBarOrTheDeskOutsideTheActiveContent) {
    TestWindow* a = Window(kBoundsA);
    a->Select();
    RgnHandle region = NewRgn();
    // v 5 is in the menu bar. The region tells how far the mouse may move before the cursor has to
    // be looked at again, here the whole bar.
    fDesktop->DispatchCursor(Point{5, 600}, region);
    Rect bar;
    GetRegionBounds(region, &bar);
    EXPECT_EQ(bar.top, 0);
    EXPECT_EQ(bar.bottom, GetMBarHeight());
    EXPECT_EQ(CurrentCursor(), nullptr);

    fDesktop->DispatchCursor(kEmptyDesk, region);
    EXPECT_TRUE(PtInRgn(kEmptyDesk, region));
    EXPECT_FALSE(PtInRgn(ContentOf(kBoundsA), region));
    // The active window's title bar belongs to the desk's region, since just the content has a
    // cursor region of its own.
    EXPECT_TRUE(PtInRgn(TitleBarOf(kBoundsA), region));

    fDesktop->DispatchCursor(ContentOf(kBoundsA), region); // the window's own region
    Rect content;
    GetRegionBounds(region, &content);
    // The region is in global coordinates: its left is the window's 100, not 0.
    EXPECT_EQ(content.left, kBoundsA.left);
    EXPECT_EQ(content.bottom, kBoundsA.bottom);

    gInBackground = true;
    // Emptied first so that the check proves something: in the background the call must leave the
    // region as it got it.
    SetEmptyRgn(region);
    fDesktop->DispatchCursor(kEmptyDesk, region);
    EXPECT_TRUE(EmptyRgn(region));
    DisposeRgn(region);
}

// --- Placing

TEST_F(Desktop, TheDecoratorCentresOnTheScreenAndCascadesOnAParent) {
    TestWindow* a = Window(kBoundsA);
    TestWindow* b = Window(Rect{400, 300, 500, 700}); // 400 wide, 122 high with its title bar
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    short freeHeight = short(screen.bounds.bottom - GetMBarHeight());
    // Tried without a visible window and then with a in front: the centring is on the screen both
    // times, whatever window is there.
    for (bool frontWindow : {false, true}) {
        if (frontWindow) a->Select();
        CDecorator::CenterWindow(b);
        Rect placed;
        b->GetBounds(&placed);
        EXPECT_EQ(placed.left, (screen.bounds.right - 400) / 2) << frontWindow;
        // GetBounds gives the content, while the centring takes in the title bar. So 22 is taken
        // off the top, and the whole 122 pixels are centred in the space below the menu bar.
        EXPECT_EQ(placed.top - 22, GetMBarHeight() + (freeHeight - 122) / 2) << frontWindow;
    }

    CDecorator::RepositionWindow(b, a, kWindowCascadeOnParentWindow);
    Rect placed;
    b->GetBounds(&placed);
    // One step of the cascade is 20 pixels each way, so from a's 100, 100 the window lands at 120,
    // 120.
    EXPECT_EQ(placed.left, kBoundsA.left + 20);
    EXPECT_EQ(placed.top, kBoundsA.top + 20);
    try {
        CDecorator::RepositionWindow(b, nullptr, 99);
        ADD_FAILURE() << "an unknown method was taken";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
}

// --- Drawing

// Painted once whole, then again in green where only the top rows were
// invalid: the picture shows that an update draws only what is invalid, and
// only for the windows that need it.
TEST_F(Desktop, AnUpdateDrawsOnlyTheInvalidPartAsTheGoldenShows) {
    // 16 pixels wide and 20 high, just large enough for the two rectangles that PaintedWindow
    // draws.
    auto* w = Window<PaintedWindow>(Rect{100, 100, 120, 116});
    TestWindow* other = Window(kBoundsC);
    other->Select();
    w->Select();
    fDesktop->UpdateWindows();
    EXPECT_EQ(w->updates, 1);
    EXPECT_EQ(other->updates, 1);
    fDesktop->UpdateWindows();
    EXPECT_EQ(w->updates, 1); // nothing left to draw

    w->color = RGBColor{0, 0x8000, 0};
    // Covers the top eight rows. DrawContent paints both rectangles in green again, but below row
    // 8 the red must remain: the left one is green in rows 2 to 7 and red in 8 to 13, the right
    // one green in 6 and 7 and red in 8 to 17.
    Rect top{0, 0, 8, 16};
    InvalWindowRect(w->GetMacWindow(), &top);
    fDesktop->UpdateWindows();
    EXPECT_EQ(w->updates, 2);
    EXPECT_EQ(other->updates, 1);

    // The process id keeps test runs going on at the same time from writing to each other's
    // picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-desktop-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(w->GetMacWindow(), dump.c_str()), noErr);
    // The update counts above have been checked by now, so without the tool just the comparison of
    // the pictures is lost.
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = kavortest::SourceDir() + "/tests/framework/golden/partly-updated-window.png";
    golden::Comparison result = golden::Compare(goldenPath, dump);
    // Removed before the checks, so a picture that differs doesn't leave the file behind.
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
