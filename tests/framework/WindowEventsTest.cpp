// The window's Carbon event handlers, with the Window Manager sending the
// events and the application's loop running as the program runs it: drawing
// what is invalid once, the panes following every change of size once,
// activation kept in step with the desktop, the Window menu's zoom and
// choice, constrain when the screens change, and commands up the chain.
#include "src/framework/windows/CWindow.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/windows/Screens.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CPane.h"
#include "src/framework/windows/CDesktop.h"
#include "tests/platform/carbon/ModelFixture.h"

#include <memory>
#include <stdexcept>
#include "tests/support/TestPaths.h"

namespace {

// Counts each suspend and resume before passing it on to CApplication, so a test can tell one
// return to the front from two.
class TestApplication : public CApplication {
public:
    // Left empty, so a request for a new document adds no window to the ones a test counts.
    void CreateDocument() override {}
    void Suspend() override {
        ++suspends;
        CApplication::Suspend();
    }
    void Resume() override {
        ++resumes;
        CApplication::Resume();
    }
    int suspends = 0;
    int resumes = 0;
};

// Counts its activations and answers the commands it is given; a command
// 'fail' throws the framework's failure, 'oops' anything else.
class TestDirector : public CDirector {
public:
    // The owner is the application in these tests, so a director made here hangs directly below it
    // in the chain.
    explicit TestDirector(CDirectorOwner* owner) : CDirector(owner) {}
    void ActivateWind(CWindow* window) override {
        ++activations;
        CDirector::ActivateWind(window);
    }
    void DeactivateWind(CWindow* window) override {
        ++deactivations;
        CDirector::DeactivateWind(window);
    }
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef, EventRef) override {
        // Recorded before the throws below, so a command that fails still counts as one that
        // arrived.
        commands.push_back(command.commandID);
        // LException carries an error code, and the sender of the event gets that code, fnfErr,
        // back as the answer.
        if (command.commandID == 'fail') throw LException(fnfErr);
        // This exception has no Mac error code to hand back; the command test expects the general
        // answer -9999 for it.
        if (command.commandID == 'oops') throw std::runtime_error("oops");
        // Answered here without calling CDirector, so the command climbs no further than this
        // director.
        return noErr;
    }
    int activations = 0;
    int deactivations = 0;
    std::vector<UInt32> commands;
};

// Counts updates, draws and size changes before handing each on to CWindow. The nib answer is
// fixed in the constructor because Make sets up the window right after, through IWindowFromRef.
class TestWindow : public CWindow {
public:
    explicit TestWindow(bool nib = false) : fNib(nib) {}
    bool IsNibWindow() const override { return fNib; }
    void Update() override {
        ++updates;
        CWindow::Update();
    }
    // Counted apart from Update, since a window can be drawn without it: the nib sheet is expected
    // to show 0 updates and 1 draw.
    void DrawContent() override {
        ++draws;
        CWindow::DrawContent();
    }
    void ChangeSize(short width, short height) override {
        ++sizeChanges;
        CWindow::ChangeSize(width, height);
    }
    int updates = 0;
    int draws = 0;
    int sizeChanges = 0;

private:
    bool fNib;
};

// An elastic pane 10 pixels inside the window that counts how often it
// follows the window's size.
class FollowingPane : public CPane {
public:
    // Takes the size of the window's content, not of the pane. For 300 by 200 the pane becomes 280
    // by 180, with a margin of 10 on each side. The size passed must be the window's present one,
    // or the later checks against its bounds fail.
    explicit FollowingPane(CWindow* window, short width, short height)
        : CPane(window, window, short(width - 20), short(height - 20), 10, 10, sizELASTIC, sizELASTIC) {}
    // Counts calls, not actual changes of the frame, so a second call that leaves the frame as it
    // was would still show up as one too many.
    void AdjustToEnclosure(const Rect* delta) override {
        ++adjustments;
        CPane::AdjustToEnclosure(delta);
    }
    long Width() const {
        LongRect frame;
        GetFrame(&frame);
        return frame.right - frame.left;
    }
    long Height() const {
        LongRect frame;
        GetFrame(&frame);
        return frame.bottom - frame.top;
    }
    int adjustments = 0;
};

// Counts the alerts shown.
class AlertCounter : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest&, SInt16) override { ++alerts; }
    int alerts = 0;
};

// A Rect lists top, left, bottom, right, so this is 300 wide and 200 high, with its corner at h
// 100, v 100.
constexpr Rect kBounds{100, 100, 300, 400};

bool Same(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Runs a real CApplication on the modelled Carbon. The tests act through the window, the desktop
// or the Window Manager, call Run to let the queued events arrive, and then compare the counters
// of the test classes above.
class WindowEvents : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // A global that outlives a test: one that ends with the program suspended leaves it true,
        // so it is set both here and in TearDown.
        gInBackground = false;
        // Opened before the application is made. If this fails, SetUp returns at once and
        // googletest skips the test body, so no test runs without its application.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // Set last, so an alert shown while the application starts is not counted.
        SetInteractionObserver(&fAlerts);
    }
    // Undoes SetUp in reverse: the observer is a member of this fixture and is unhooked first, and
    // the application goes while its resource file is still open.
    void TearDown() override {
        SetInteractionObserver(nullptr);
        fApplication.reset();
        CloseResFile(fResources);
        gInBackground = false;
        // Puts back the size the other tests count on, since the constrain test shrinks the main
        // screen to 1024 by 768.
        SetMainScreenSize(1280, 800);
        ModelTest::TearDown();
    }

    // Builds a director below the application and a window under it. The window is not brought
    // forward here; a test calls Select or ShowSheetWindow when it needs that. Tests that clean up
    // early delete the director, not the window.
    TestWindow* Make(Rect bounds = kBounds, WindowClass windowClass = kDocumentWindowClass,
                     WindowAttributes attributes = kWindowStandardDocumentAttributes, bool nib = false,
                     CWindow* sheetParent = nullptr) {
        auto* director = new TestDirector(fApplication.get());
        auto* window = new TestWindow(nib);
        // Set before IWindowFromRef, so the window already knows its parent while it is being set
        // up; null for a window that is no sheet.
        window->SetSheetWindowParent(sheetParent);
        window->IWindowFromRef(NewWindow(windowClass, attributes, bounds), false, gDesktop, director);
        director->SetWindow(window);
        return window;
    }
    // The cast is unchecked and holds because Make gives its windows a TestDirector; a window
    // built any other way must not be passed here.
    static TestDirector* DirectorOf(CWindow* window) { return static_cast<TestDirector*>(window->GetDirector()); }

    // The application's loop until nothing is left to do.
    void Run() {
        // A fixed number of passes, so a test ends even if events keep coming. Work that needed
        // more than six passes would still be pending when the checks run.
        for (int pass = 0; pass < 6; ++pass) fApplication->Process1Event();
    }

    static Rect Bounds(CWindow* window) {
        Rect r;
        window->GetBounds(&r);
        return r;
    }

    // Sends straight to the window's event target instead of posting to the queue, so the
    // handlers' answer comes back as the result and no Run is needed.
    static OSStatus SendCommand(CWindow* window, UInt32 commandID, bool withCommand = true) {
        EventRef event = nullptr;
        EXPECT_EQ(CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, kEventAttributeNone, &event),
                  noErr);
        HICommand command{0, commandID, {nullptr, 0}};
        // Without this parameter the event names no command, which is the case expected to end in
        // eventNotHandledErr.
        if (withCommand) SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(window->GetMacWindow()));
        // CreateEvent hands its caller a reference, which is given up here once the answer is
        // known.
        ReleaseEvent(event);
        return status;
    }

    short fResources = -1;
    std::unique_ptr<TestApplication> fApplication;
    AlertCounter fAlerts;
};

// --- Drawing

// The update handler draws and the loop hands on nothing more; a nib sheet,
// which has no update handler, is drawn by the system through draw content.
TEST_F(WindowEvents, WhatIsInvalidIsDrawnOnceThroughTheLoop) {
    struct Case {
        const char* what;
        WindowClass windowClass;
        WindowAttributes attributes;
        bool nib;
        bool sheet;
        int updates;
    };
    const Case cases[] = {
        {"document", kDocumentWindowClass, kWindowStandardDocumentAttributes, false, false, 1},
        {"sheet", kSheetWindowClass, kWindowStandardHandlerAttribute, false, true, 1},
        {"nib sheet", kSheetWindowClass, kWindowStandardHandlerAttribute, true, true, 0},
    };
    for (const Case& c : cases) {
        // The document case gets this window too, though it is no sheet's parent there, so each
        // case starts from the same desktop.
        TestWindow* parent = Make();
        parent->Select();
        TestWindow* w = Make(Rect{100, 100, 200, 300}, c.windowClass, c.attributes, c.nib, c.sheet ? parent : nullptr);
        if (c.sheet)
            w->ShowSheetWindow();
        else
            w->Select();
        // Lets the first drawing of the newly shown window happen, so that the counters cleared
        // next hold nothing but the answer to the rectangle made invalid below.
        Run();
        w->updates = w->draws = 0;
        Rect part{10, 10, 40, 40};
        // In the window's own coordinates: a 30 by 30 piece near the top left corner of the
        // content.
        InvalWindowRect(w->GetMacWindow(), &part);
        Run();
        EXPECT_EQ(w->updates, c.updates) << c.what;
        EXPECT_EQ(w->draws, 1) << c.what;
        // The sheet is hidden while its parent still exists; then its director goes, and the
        // parent's after it.
        if (c.sheet) w->HideSheetWindow();
        delete w->GetDirector();
        delete parent->GetDirector();
    }
}

// --- Sizes

// Each change of size reaches the panes once, whoever makes it; a move
// reaches them not at all.
TEST_F(WindowEvents, ThePanesFollowEachChangeOfSizeOnce) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below capture nothing and get the window as
        // their argument.
        void (*change)(CWindow*);
        int adjustments;
    };
    // Zooming out and in makes two changes of size, hence 2, and works though the windows here
    // have a close box alone. The script's case moves and then sizes, and the move adds nothing,
    // hence 1.
    const Case cases[] = {
        {"ChangeSize", [](CWindow* w) { w->ChangeSize(400, 250); }, 1},
        {"zoom out", [](CWindow* w) { w->Zoom(inZoomOut); }, 1},
        {"zoom in without a zoom box",
         [](CWindow* w) {
             w->Zoom(inZoomOut);
             w->Zoom(inZoomIn);
         },
         2},
        {"the system's SizeWindow", [](CWindow* w) { SizeWindow(w->GetMacWindow(), 250, 180, true); }, 1},
        {"the system's MoveWindow", [](CWindow* w) { MoveWindow(w->GetMacWindow(), 300, 200, false); }, 0},
        {"script's bounds", [](CWindow* w) {
             w->Move(120, 90);
             w->ChangeSize(310, 210);
         },
         1},
    };
    for (const Case& c : cases) {
        TestWindow* w = Make(kBounds, kDocumentWindowClass, kWindowCloseBoxAttribute);
        w->Select();
        auto* pane = new FollowingPane(w, 300, 200);
        c.change(w);
        // Checked without running the loop, so the pane must have followed by the time the call
        // that changed the size returned.
        EXPECT_EQ(pane->adjustments, c.adjustments) << c.what;
        Rect r = Bounds(w);
        // The margin of 10 on both sides must survive the change: at 400 by 250 the pane is 380 by
        // 230.
        EXPECT_EQ(pane->Width(), r.right - r.left - 20) << c.what;
        EXPECT_EQ(pane->Height(), r.bottom - r.top - 20) << c.what;
        delete w->GetDirector();
    }
}

// The system sized the window: it draws at once, and the new size is the one
// zooming in comes back to.
TEST_F(WindowEvents, ASizeTheSystemGaveIsDrawnAtOnceAndZoomedBackTo) {
    TestWindow* w = Make(kBounds, kDocumentWindowClass, kWindowCloseBoxAttribute);
    w->Select();
    Run();
    w->updates = 0;
    SizeWindow(w->GetMacWindow(), 350, 220, true);
    // The loop has not run since SizeWindow, so this update was made inside the call; the Run
    // after it must not add a second one.
    EXPECT_EQ(w->updates, 1);
    Run();
    EXPECT_EQ(w->updates, 1);
    w->Zoom(inZoomOut);
    w->Zoom(inZoomIn);
    // Width 350 and height 220 from the corner at 100, 100 give right 450 and bottom 320. The
    // original 300 by 200 would mean that the window missed the system's change.
    EXPECT_TRUE(Same(Bounds(w), (Rect{100, 100, 320, 450})));
}

// --- Activation

// The desktop activated the window itself: the events that follow change
// nothing more.
TEST_F(WindowEvents, AnActivationTheDesktopMadeIsNotMadeAgain) {
    TestWindow* a = Make();
    TestWindow* b = Make(Rect{150, 150, 350, 450});
    a->Select();
    b->Select();
    // The counts are already right before the loop runs, since Select tells the directors itself.
    // The same numbers after Run show that the queued events were recognised as old news.
    ASSERT_EQ(DirectorOf(b)->activations, 1);
    ASSERT_EQ(DirectorOf(a)->deactivations, 1);
    Run();
    EXPECT_EQ(DirectorOf(b)->activations, 1);
    EXPECT_EQ(DirectorOf(a)->activations, 1);
    EXPECT_EQ(DirectorOf(a)->deactivations, 1);
    EXPECT_EQ(gDesktop->GetTopWindow(), b);
}

// The system brought a window forward: the desktop follows.
TEST_F(WindowEvents, AWindowTheSystemActivatesBecomesTheDesktopsTop) {
    TestWindow* a = Make();
    TestWindow* b = Make(Rect{150, 150, 350, 450});
    b->Select();
    a->Select();
    Run();
    // Goes to the Window Manager past the desktop, which can learn of it through the activate
    // event alone.
    SelectWindow(b->GetMacWindow());
    Run();
    EXPECT_EQ(gDesktop->GetTopWindow(), b);
    EXPECT_EQ(gDesktop->NthWindow(1), b);
    EXPECT_TRUE(b->IsActive());
    EXPECT_FALSE(a->IsActive());
    // One activation from Select at the start and one from the system's; the single deactivation
    // of the other window belongs to the latter.
    EXPECT_EQ(DirectorOf(b)->activations, 2);
    EXPECT_EQ(DirectorOf(a)->deactivations, 1);
}

TEST_F(WindowEvents, TheApplicationComesBackOnceWhenItsWindowIsActivatedBehindOthers) {
    TestWindow* a = Make();
    TestWindow* b = Make(Rect{150, 150, 350, 450});
    b->Select();
    a->Select();
    Run();
    // Called directly, with the second window behind the first, so the click that follows concerns
    // a window that was not in front when the program left.
    fApplication->Suspend();
    ASSERT_TRUE(gInBackground);
    SelectWindow(b->GetMacWindow());
    Run();
    EXPECT_FALSE(gInBackground);
    // The window's activation has to wake the application, and the events handled in the same Run
    // must not resume it a second time.
    EXPECT_EQ(fApplication->resumes, 1);
}

TEST_F(WindowEvents, ASystemWindowInFrontSuspendsTheApplication) {
    TestWindow* a = Make();
    a->Select();
    Run();
    WindowRef system = NewWindow(kDocumentWindowClass, 0, Rect{400, 400, 500, 500});
    // A negative window kind marks a window of the system rather than of the application. It was
    // made without a CWindow, so no director belongs to it.
    SetWindowKind(system, -1);
    ShowWindow(system);
    SelectWindow(system);
    Run();
    EXPECT_TRUE(gInBackground);
    EXPECT_FALSE(a->IsActive());
}

// --- The Window menu

class WindowMenu : public WindowEvents {
protected:
    void SetUp() override {
        WindowEvents::SetUp();
        // Added after the base fixture has started the application, whose menus it joins.
        gBartender->AddStandardWindowMenu(0);
    }
    void Choose(MenuItemIndex item) {
        HeadlessPresenter::ChooseMenuItem(kStandardWindowMenuID, item);
        Run();
    }
    TestWindow* Titled(const char* title, short top) {
        // The cast is required: top + 200 is an int, and braces do not allow it to be narrowed to
        // the short a Rect holds.
        TestWindow* w = Make(Rect{top, 100, short(top + 200), 400});
        w->SetTitle(TCFString(title));
        w->Select();
        return w;
    }
};

TEST_F(WindowMenu, AChosenWindowBecomesTheDesktopsTop) {
    TestWindow* first = Titled("First", 60);
    TestWindow* second = Titled("Second", 90);
    Run();
    ASSERT_EQ(gDesktop->GetTopWindow(), second);
    // The list runs from front to back, so the first window item is "Second" and the one after it
    // is "First".
    Choose(kWindowMenuFirstWindowItem + 1); // "First", behind
    EXPECT_EQ(gDesktop->GetTopWindow(), first);
    EXPECT_EQ(gDesktop->NthWindow(1), first);
    EXPECT_TRUE(first->IsActive());
    // Once when Titled selected it and once through the menu.
    EXPECT_EQ(DirectorOf(first)->activations, 2);
    EXPECT_EQ(DirectorOf(second)->deactivations, 1);
}

// The menu zooms through the window, which keeps its zoom state: zooming
// back returns to the bounds, and the panes follow both ways once.
TEST_F(WindowMenu, AZoomFromTheMenuIsTheWindowsOwn) {
    TestWindow* w = Titled("Doc", 60);
    auto* pane = new FollowingPane(w, 300, 200);
    Rect before = Bounds(w);
    Run();
    Choose(2);
    EXPECT_EQ(w->GetZoomState(), inZoomOut);
    EXPECT_FALSE(Same(Bounds(w), before));
    EXPECT_EQ(pane->adjustments, 1);
    // Zero names neither direction, so the window goes by its own state: it is zoomed out, and
    // returns.
    w->Zoom(0);
    EXPECT_TRUE(Same(Bounds(w), before));
    EXPECT_EQ(pane->adjustments, 2);
    // Once out and once back, both through the menu, so the bounds must again be those from
    // before.
    Choose(2);
    Choose(2);
    EXPECT_TRUE(Same(Bounds(w), before));
    EXPECT_EQ(pane->Width(), 280);
}

// --- Constrain

// A visible window comes back onto a smaller screen; one waiting off the
// screen while the program is behind stays there and returns to its place.
TEST_F(WindowEvents, WindowsAreKeptOnTheScreenWhenItChanges) {
    TestWindow* shown = Make(Rect{100, 1100, 300, 1250});
    TestWindow* suspended = Make(Rect{400, 1100, 500, 1250});
    suspended->Select();
    shown->Select();
    suspended->HideSuspend();
    Rect waiting = Bounds(suspended);
    SetMainScreenSize(1024, 768);
    // Only the horizontal place was out of range: the right edge moves from 1250 to 1024 and the
    // left by the same 226, from 1100 to 874. The size of 150 by 200 stays.
    EXPECT_TRUE(Same(Bounds(shown), (Rect{100, 874, 300, 1024})));
    EXPECT_TRUE(Same(Bounds(suspended), waiting));
    suspended->ShowResume();
    // The remembered place is used as it was, although its left edge at 1100 lies beyond the new
    // width of 1024.
    EXPECT_TRUE(Same(Bounds(suspended), (Rect{400, 1100, 500, 1250})));
}

// --- Commands

TEST_F(WindowEvents, ACommandClimbsTheChainAndAFailureIsShownAndAnswered) {
    struct Case {
        UInt32 command;
        bool withCommand;
        OSStatus answer;
        int alerts;
    };
    // The last two columns go together: a failure gives its code and one alert, while an event
    // without a command is left unhandled and shows none.
    const Case cases[] = {
        {'abcd', true, noErr, 0},
        {'fail', true, fnfErr, 1},
        {'oops', true, -9999, 1},
        {'abcd', false, eventNotHandledErr, 0},
    };
    TestWindow* w = Make();
    w->Select();
    for (const Case& c : cases) {
        // One window serves all cases, so what the previous case left behind is cleared first.
        fAlerts.alerts = 0;
        DirectorOf(w)->commands.clear();
        EXPECT_EQ(SendCommand(w, c.command, c.withCommand), c.answer) << c.command;
        EXPECT_EQ(fAlerts.alerts, c.alerts) << c.command;
        EXPECT_EQ(DirectorOf(w)->commands.size(), c.withCommand ? 1u : 0u) << c.command;
    }
}

} // namespace
