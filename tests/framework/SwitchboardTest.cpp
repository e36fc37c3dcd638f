/*
 * Feeds events to a switchboard and checks which of its partners it calls, and in what order. The
 * application, desktop, menus, gopher, view, windows and periodicals are recording subclasses that
 * add a line to one shared list, gCalls. The fixture points the framework's globals at them.
 * Events go straight to DispatchEvent or AppleEventIdle, or wait in the queue for ProcessEvent,
 * which also does the work of a whole pass. The list has to be cleared before each step, or calls
 * from an earlier one would be compared too. Two derived fixtures add real windows and a movie.
 */
#include "src/framework/core/CSwitchboard.h"

#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/views/CView.h"
#include "src/framework/windows/CWindow.h"
#include "quicktime/MovieRecords.h"
#include "quicktime/MoviesTask.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the switchboard's partners were asked, in order.
std::vector<std::string> gCalls;

// The key code is written as a decimal number: 'a' on key 0 gives "down a 0", and '=' on key 0x51
// gives "down = 81".
std::string KeyText(const char* what, char ch, Byte keyCode) {
    return std::string(what) + " " + ch + " " + std::to_string(keyCode);
}

class RecordingApp : public CApplication {
public:
    void Suspend() override { gCalls.push_back("suspend"); }
    void Resume() override { gCalls.push_back("resume"); }
    void Idle(EventRecord*) override { gCalls.push_back("idle"); }
};

class RecordingDesktop : public CDesktop {
public:
    // The base class's Prepare still runs here; the other two overrides only record.
    void Prepare() override {
        CDesktop::Prepare();
        gCalls.push_back("prepare");
    }
    void DispatchCursor(Point where, RgnHandle) override {
        // Horizontal comes first in the text, while a Point is written vertical first: Point{30,
        // 40} is recorded as "cursor 40,30".
        gCalls.push_back("cursor " + std::to_string(where.h) + "," + std::to_string(where.v));
    }
    void DispatchClick(EventRecord*) override { gCalls.push_back("click"); }
};

// Command numbers are the menu id times 100 plus the item.
class RecordingBartender : public CBartender {
public:
    RecordingBartender() : CBartender(0, 0, false) {}
    void UpdateAllMenus() override { gCalls.push_back("menus"); }
    // Item 1 of menu 7 thus becomes command 701, which tells a test both the menu and the item
    // that took a key.
    long FindCmdNumber(short menuID, short item) override { return menuID * 100L + item; }
};

class RecordingGopher : public CBureaucrat {
public:
    void DoKeyDown(char ch, Byte keyCode, EventRecord*) override { gCalls.push_back(KeyText("down", ch, keyCode)); }
    void DoAutoKey(char ch, Byte keyCode, EventRecord*) override { gCalls.push_back(KeyText("auto", ch, keyCode)); }
    void DoKeyUp(char ch, Byte keyCode, EventRecord*) override { gCalls.push_back(KeyText("up", ch, keyCode)); }
    void DoCommand(long command) override { gCalls.push_back("command " + std::to_string(command)); }
};

class RecordingView : public CView {
public:
    void DoMouseUp(EventRecord*) override { gCalls.push_back("view mouse-up"); }
};

class RecordingWindow : public CWindow {
public:
    void Update() override { gCalls.push_back("update"); }
    void Activate() override { gCalls.push_back("activate"); }
    void Deactivate() override { gCalls.push_back("deactivate"); }
};

class Periodical : public LPeriodical {
public:
    explicit Periodical(const char* name) : fName(name) {}
    void SpendTime(const EventRecord&) override { gCalls.push_back(fName); }

private:
    std::string fName;
};

constexpr Byte kEqualsKey = 24;
constexpr Byte kPeriodKey = 0x2F;
constexpr UInt32 kForever = 0x7FFFFFFF;

// Time and place stay zero; a test that needs a place sets where itself.
EventRecord Event(EventKind what, UInt32 message, EventModifiers modifiers = 0) {
    EventRecord e{};
    e.what = what;
    e.message = message;
    e.modifiers = modifiers;
    return e;
}

// For '=' on key 24 this gives 0x183D. The UInt8 cast keeps a character above 0x7F from being
// sign-extended over the key code.
UInt32 KeyMessage(char ch, Byte keyCode) { return UInt32(UInt8(ch)) | UInt32(keyCode) << 8; }

class Switchboard : public ModelTest {
protected:
    // The base class goes first, then every global the tests depend on gets a known value, because
    // globals outlive a test. One periodical repeats and the other idles, so the recorded names
    // show which of the two lists was run.
    void SetUp() override {
        ModelTest::SetUp();
        gCalls.clear();
        gDesktop = &fDesktop;
        gBartender = &fBartender;
        gGopher = &fGopher;
        gInBackground = false;
        gLastViewHit = nullptr;
        gSleepTime = 0;
        fRepeater.StartRepeating();
        fIdler.StartIdling();
    }
    void TearDown() override {
        gLastViewHit = nullptr;
        gBartender = nullptr;
        gDesktop = nullptr;
        // The fixture's members are destroyed after this, so no global may keep pointing at them.
        // The gopher becomes the application, which is the last of the members to go.
        gGopher = &fApp;
        ModelTest::TearDown();
    }

    // The calls that one dispatched event caused.
    std::vector<std::string> Dispatch(EventRecord event) {
        // The event came by value, so changes the switchboard makes to it are not seen by the
        // caller.
        gCalls.clear();
        fBoard.DispatchEvent(&event);
        return gCalls;
    }

    // Takes at most what the queue offers, so the lines for preparing, the cursor and the
    // repeaters come before those of the event.
    std::vector<std::string> OnePass() {
        gCalls.clear();
        fBoard.ProcessEvent();
        return gCalls;
    }

    // A menu whose first item has the command key.
    static MenuRef MenuWithKey(MenuID id, char key) {
        // The menu goes into the menu bar, so a test has to take it out with DeleteMenu and then
        // release the reference it got from here.
        MenuRef menu = nullptr;
        CreateNewMenu(id, 0, &menu);
        AppendMenuItemTextWithCFString(menu, CFSTR("Item"), 0, 0, nullptr);
        SetItemCmd(menu, 1, key);
        InsertMenu(menu, 0);
        return menu;
    }

    // Declared first and so destroyed last, after the switchboard and the partners that follow it.
    RecordingApp fApp;
    RecordingDesktop fDesktop;
    RecordingBartender fBartender;
    RecordingGopher fGopher;
    Periodical fRepeater{"repeater"};
    Periodical fIdler{"idler"};
    CSwitchboard fBoard;
};

using Calls = std::vector<std::string>;

TEST_F(Switchboard, APassWithoutAnEventRunsTheRepeatersThenIdleTime) {
    carbon_internal::SetMousePosition(Point{30, 40});
    EXPECT_EQ(OnePass(), (Calls{"prepare", "cursor 40,30", "repeater", "idler", "idle"}));
}

TEST_F(Switchboard, APassWithAnEventRunsTheRepeatersAndItsHandlerButNoIdleTime) {
    PostEvent(keyDown, KeyMessage('a', 0));
    // The idler and the idle call are missing because a real event was handled in this pass.
    EXPECT_EQ(OnePass(), (Calls{"prepare", "cursor 0,0", "repeater", "menus", "down a 0"}));
}

TEST_F(Switchboard, TheMouseLeavingItsRegionIsIdleTime) {
    RgnHandle region = fBoard.GetMouseRgn();
    // The mouse at 50, 50 lies outside this ten by ten region, so the pass gets a mouse-moved
    // event. It has to lead to the same calls as a pass without an event.
    SetRectRgn(region, 0, 0, 10, 10);
    carbon_internal::SetMousePosition(Point{50, 50});
    EXPECT_EQ(OnePass(), (Calls{"prepare", "cursor 50,50", "repeater", "idler", "idle"}));
    // The region belongs to the switchboard, so it is emptied and not disposed of.
    SetEmptyRgn(region);
}

struct KeyCase {
    const char* name;
    EventKind what;
    char ch;
    Byte keyCode;
    EventModifiers modifiers;
    // Key-downs begin with "menus", since the menus are brought up to date before they are asked;
    // key-ups and auto-keys go to the gopher without that.
    Calls expected;
};

// No menu takes a key here; each reaches the gopher as it is, or as the
// Command-'+' rewrite made it.
const KeyCase kKeysWithoutMenus[] = {
    {"plain key-down", keyDown, 'a', 0, 0, {"menus", "down a 0"}},
    {"Command-= on the = key", keyDown, '=', kEqualsKey, cmdKey, {"menus", "down + 24"}},
    {"= without Command", keyDown, '=', kEqualsKey, 0, {"menus", "down = 24"}},
    {"Command-= on another key", keyDown, '=', 0x51, cmdKey, {"menus", "down = 81"}},
    {"Command-^ outside Japanese", keyDown, '^', 0x16, cmdKey, {"menus", "down ^ 22"}},
    {"key-up", keyUp, '=', kEqualsKey, cmdKey, {"up = 24"}},
    {"auto-key", autoKey, 'x', 7, cmdKey, {"auto x 7"}},
};

// The rewrite to '+' needs a key-down, the character '=', key 24 and the Command key together. The
// cases take away one at a time: no Command, key 0x51, or a key-up leave '=' as it was.
TEST_F(Switchboard, KeysNoMenuTakesReachTheGopher) {
    for (const KeyCase& c : kKeysWithoutMenus) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dispatch(Event(c.what, KeyMessage(c.ch, c.keyCode), c.modifiers)), c.expected);
    }
}

TEST_F(Switchboard, TheRewriteStaysInTheEventForLaterReaders) {
    // The extra bits above the key code must survive: only the low byte changes, from 0x00AB183D
    // to 0x00AB182B.
    EventRecord e = Event(keyDown, KeyMessage('=', kEqualsKey) | 0x00AB0000, cmdKey);
    fBoard.DispatchEvent(&e);
    EXPECT_EQ(e.message, KeyMessage('+', kEqualsKey) | 0x00AB0000);
}

TEST_F(Switchboard, CommandEqualsChoosesTheMenuItemKeyedPlus) {
    MenuRef plus = MenuWithKey(7, '+');
    MenuRef equals = MenuWithKey(8, '=');
    // Both menus could take the key. 701 shows that the rewrite comes before the menus are asked;
    // asked with '=', they would have given 801.
    EXPECT_EQ(Dispatch(Event(keyDown, KeyMessage('=', kEqualsKey), cmdKey)), (Calls{"menus", "command 701"}));
    // The title of the chosen menu may not stay highlighted once the command is done.
    EXPECT_EQ(GetMenuHilite(), 0);
    // Without Command no menu is asked.
    EXPECT_EQ(Dispatch(Event(keyDown, KeyMessage('=', kEqualsKey))), (Calls{"menus", "down = 24"}));
    DeleteMenu(7);
    DeleteMenu(8);
    ReleaseMenu(plus);
    ReleaseMenu(equals);
}

TEST_F(Switchboard, AKeyPressedThroughThePresenterReachesTheMenus) {
    MenuRef plus = MenuWithKey(7, '+');
    // One press leaves a key-down and a key-up in the queue, hence the two passes. The key-up
    // still carries '=', because only key-downs are rewritten.
    HeadlessPresenter::PressKey(kEqualsKey, cmdKey);
    EXPECT_EQ(OnePass(), (Calls{"prepare", "cursor 0,0", "repeater", "menus", "command 701"}));
    EXPECT_EQ(OnePass(), (Calls{"prepare", "cursor 0,0", "repeater", "up = 24"}));
    DeleteMenu(7);
    ReleaseMenu(plus);
}

TEST_F(Switchboard, MouseDownsGoToTheDesktopAndAreRemembered) {
    EventRecord down = Event(mouseDown, 0, shiftKey);
    down.where = Point{12, 34};
    // The cursor is brought up to date for the place of the click before the desktop gets the
    // click itself.
    EXPECT_EQ(Dispatch(down), (Calls{"cursor 34,12", "click"}));
    EXPECT_EQ(gLastMouseDown.what, mouseDown);
    EXPECT_EQ(gLastMouseDown.where.h, 34);
    EXPECT_EQ(gLastMouseDown.modifiers, shiftKey);
}

TEST_F(Switchboard, MouseUpsGoToTheViewLastHitAndAreRemembered) {
    EventRecord up = Event(mouseUp, 0);
    up.where = Point{5, 6};
    // With no view hit before, nobody is called, yet the event is still remembered.
    EXPECT_EQ(Dispatch(up), Calls{});
    EXPECT_EQ(gLastMouseUp.where.v, 5);

    RecordingView view;
    gLastViewHit = &view;
    up.where = Point{7, 8};
    EXPECT_EQ(Dispatch(up), Calls{"view mouse-up"});
    EXPECT_EQ(gLastMouseUp.what, mouseUp);
    EXPECT_EQ(gLastMouseUp.where.v, 7);
    // The view is local to this test, so the global must let go of it before it is destroyed.
    gLastViewHit = nullptr;
}

class SwitchboardWindows : public Switchboard {
protected:
    void SetUp() override {
        Switchboard::SetUp();
        fFrameworkRef = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{50, 50, 150, 150});
        fForeignRef = NewWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{60, 60, 160, 160});
        // What a framework window's making leaves on its system window.
        SetWindowKind(fFrameworkRef, CWindow::kFrameworkWindowKind);
        // The cast to CWindow* comes before the pointer turns into a number, so that a CWindow*
        // read back from it has the right address even if the base did not lie at the start of the
        // object.
        SetWRefCon(fFrameworkRef, SRefCon(static_cast<CWindow*>(&fWindow)));
    }

    RecordingWindow fWindow;
    WindowRef fFrameworkRef = nullptr;
    WindowRef fForeignRef = nullptr;
};

TEST_F(SwitchboardWindows, FrameworkWindowsAreUpdatedActivatedAndDeactivated) {
    UInt32 message = GetWindowEventMessage(fFrameworkRef);
    EXPECT_EQ(Dispatch(Event(updateEvt, message)), Calls{"update"});
    EXPECT_EQ(Dispatch(Event(activateEvt, message, activeFlag)), Calls{"activate"});
    EXPECT_EQ(Dispatch(Event(activateEvt, message, 0)), Calls{"deactivate"});
}

// This window has neither the framework's kind nor a pointer to a CWindow, so the switchboard must
// not treat its reference number as one.
TEST_F(SwitchboardWindows, OtherWindowsAreLeftAlone) {
    UInt32 message = GetWindowEventMessage(fForeignRef);
    EXPECT_EQ(Dispatch(Event(updateEvt, message)), Calls{});
    EXPECT_EQ(Dispatch(Event(activateEvt, message, activeFlag)), Calls{});
    EXPECT_EQ(Dispatch(Event(activateEvt, message, 0)), Calls{});
}

TEST_F(SwitchboardWindows, ActivationInTheBackgroundResumesTheApplication) {
    gInBackground = true;
    // The window itself gets no activate call here: in the background, the activation counts as
    // the application coming to the front.
    EXPECT_EQ(Dispatch(Event(activateEvt, GetWindowEventMessage(fFrameworkRef), activeFlag)), Calls{"resume"});
    gInBackground = false;
}

TEST_F(SwitchboardWindows, DeactivationBehindASystemWindowSuspendsTheApplication) {
    // A negative window kind marks a window of the system. With such a window in front, the
    // framework window's deactivation means the application is being left, so "suspend" takes the
    // place of "deactivate".
    SetWindowKind(fForeignRef, -1);
    ShowWindow(fForeignRef);
    SelectWindow(fForeignRef);
    EXPECT_EQ(Dispatch(Event(activateEvt, GetWindowEventMessage(fFrameworkRef), 0)), Calls{"suspend"});
}

TEST_F(Switchboard, SuspendAndResumeGoToTheApplication) {
    // The kind of an osEvt sits in the top byte of its message, and the lowest bit tells resume
    // from suspend.
    EXPECT_EQ(Dispatch(Event(osEvt, suspendResumeMessage << 24)), Calls{"suspend"});
    EXPECT_EQ(Dispatch(Event(osEvt, suspendResumeMessage << 24 | resumeFlag)), Calls{"resume"});
}

TEST_F(Switchboard, UnhandledEventsHaveNoEffect) {
    // The three osEvt cases have a top byte that is neither suspend-resume nor mouse-moved; one of
    // them even has the resume bit set, which must not count alone. A null event does nothing here
    // either, since DispatchEvent leaves idle time to its callers.
    const EventRecord kIgnored[] = {
        Event(diskEvt, 0x12345678),
        Event(nullEvent, 0),
        Event(9, 0),
        Event(12, 0),
        Event(kHighLevelEvent, 'aevt'),
        Event(osEvt, 0),
        Event(osEvt, 2u << 24 | 1),
        Event(osEvt, 0xFBu << 24),
    };
    for (const EventRecord& e : kIgnored) {
        SCOPED_TRACE(testing::Message() << "kind " << e.what << " message " << std::hex << e.message);
        EXPECT_EQ(Dispatch(e), Calls{});
    }
    // Mouse-moved is the one that gives idle time. The repeater stays out, since it belongs to a
    // pass and not to a dispatched event.
    EXPECT_EQ(Dispatch(Event(osEvt, mouseMovedMessage << 24)), (Calls{"idler", "idle"}));
}

TEST_F(Switchboard, AppleEventIdleAnswersACancelAndDropsTheKeyDowns) {
    // The queue now holds down, up, down, up and the mouse-down. Finding Command-period has to
    // remove both key-downs, the one for A too, and leave the other three in order.
    HeadlessPresenter::PressKey(kVK_ANSI_A);
    HeadlessPresenter::PressKey(kPeriodKey, cmdKey);
    PostEvent(mouseDown, 0);
    gSleepTime = 17;
    EventRecord idle = Event(nullEvent, 0);
    idle.where = Point{3, 4};
    long sleep = 0;
    RgnHandle region = nullptr;

    gCalls.clear();
    EXPECT_TRUE(fBoard.AppleEventIdle(&idle, &sleep, &region));
    // The cursor's place comes from the event handed in, 4 across and 3 down. The repeaters do not
    // run in an Apple event's idle call.
    EXPECT_EQ(gCalls, (Calls{"prepare", "cursor 4,3", "idler", "idle"}));
    EXPECT_EQ(sleep, 17);
    EXPECT_EQ(region, fBoard.GetMouseRgn());
    std::vector<EventKind> left;
    for (const EventRecord& e : Drain()) left.push_back(e.what);
    EXPECT_EQ(left, (std::vector<EventKind>{keyUp, keyUp, mouseDown}));
}

TEST_F(Switchboard, AppleEventIdleWithoutACancelDispatchesAndLeavesTheQueue) {
    HeadlessPresenter::PressKey(kPeriodKey);
    EventRecord key = Event(keyDown, KeyMessage('q', 0x0C));
    long sleep = 0;
    RgnHandle region = nullptr;
    gCalls.clear();
    // A period without Command is no cancel, so its key-down and key-up stay queued. The event
    // handed in is dispatched like any other, without the preparing and cursor steps of a null
    // event.
    EXPECT_FALSE(fBoard.AppleEventIdle(&key, &sleep, &region));
    EXPECT_EQ(gCalls, (Calls{"menus", "down q 12"}));
    EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(Switchboard, TheIdleProcedureAsksTheApplicationsSwitchboard) {
    fApp.MakeSwitchboard();
    ASSERT_NE(fApp.GetSwitchboard(), nullptr);
    HeadlessPresenter::PressKey(kPeriodKey, cmdKey);
    EventRecord idle = Event(nullEvent, 0);
    long sleep = 0;
    RgnHandle region = nullptr;
    EXPECT_TRUE(sAppleEventIdleProc(&idle, &sleep, &region));
    // The region has to be that of the application's own switchboard, which shows that the
    // fixture's fBoard was not the one asked.
    EXPECT_EQ(region, fApp.GetSwitchboard()->GetMouseRgn());
}

// On the real clock: a worker's event ends a pass that would wait for ever.
TEST_F(Switchboard, AWorkersEventEndsAnEndlessWait) {
    SetCurrentClock(nullptr);
    gSleepTime = kForever;
    std::atomic<bool> started{false};
    std::thread worker([&] {
        while (!started.load()) std::this_thread::yield();
        PostEvent(keyDown, KeyMessage('w', 0x0D));
    });
    // Raised just before the pass, so the worker may post before the wait begins or during it.
    // Either way the event must end the wait, or the test never returns.
    started.store(true);
    Calls calls = OnePass();
    // Joined before the check, so the thread is done with the flag before it goes out of scope.
    worker.join();
    EXPECT_EQ(calls, (Calls{"prepare", "cursor 0,0", "repeater", "menus", "down w 13"}));
}

} // namespace

namespace {

// A movie of two seconds that plays while the switchboard runs passes.
class SwitchboardMovies : public Switchboard {
protected:
    void SetUp() override {
        Switchboard::SetUp();
        fMovie = NewMovie(0);
        fMovie->timeScale = 600;
        fMovie->duration = 1200;
        StartMovie(fMovie);
    }
    void TearDown() override {
        // The movie goes before the base class takes down what it was made under.
        DisposeMovie(fMovie);
        Switchboard::TearDown();
    }
    Movie fMovie = nullptr;
};

TEST_F(SwitchboardMovies, MoviesAdvanceOnlyWhileTheFlagIsRaised) {
    // The clock counts nanoseconds, so this is half a second. The movie has been started, but a
    // pass does not move it while the flag is down.
    fClock.Advance(500'000'000);
    OnePass();
    EXPECT_EQ(GetMovieTime(fMovie, nullptr), 0) << "a movie without time stands";
    fBoard.SetMoviesActive(true);
    OnePass();
    // The clock has not moved since the flag went up, so the movie catches up on the half second
    // already gone: 0.5 times 600 is 300.
    EXPECT_EQ(GetMovieTime(fMovie, nullptr), 300) << "half a second at 600 a second";
    // With 5.5 seconds gone the time would be 3300; it has to stop at the duration, 1200.
    fClock.Advance(5'000'000'000);
    OnePass();
    EXPECT_EQ(GetMovieTime(fMovie, nullptr), 1200);
    EXPECT_TRUE(IsMovieDone(fMovie));
    EXPECT_EQ(GetMovieRate(fMovie), 0) << "a movie stops at its end";
}

} // namespace
