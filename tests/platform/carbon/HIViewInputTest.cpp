// Clicks, keys, focus, mouse tracking regions and drags reaching views.
#include "HIViewFixture.h"

#include "base/MacErrors.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/views/ControlDefinitions.h"

#include <string>
#include <vector>

namespace {

// A view that answers its hit test with a part over its whole bounds and
// logs the control events of a click.
struct Clickable {
    std::string name;
    std::vector<std::string>* log;
    // Answered to the hit test. The default is the part that shows up as 10 in the logged hits,
    // and kControlNoPart makes the view refuse the click.
    ControlPartCode part = kControlButtonPart;
    // The default lets a click on a subview go on to that subview; noErr claims it here and ends
    // it.
    OSStatus interceptAnswer = eventNotHandledErr;
};

// Logs each event before answering it, so the list shows the order in which a click passes through
// the views. Track and hit are left unhandled so that the standard behaviour still follows.
OSStatus ClickableEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* c = static_cast<Clickable*>(data);
    switch (GetEventKind(event)) {
    case kEventControlHitTest:
        c->log->push_back(c->name + " hit test");
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof c->part, &c->part);
        return noErr;
    case kEventControlHit: {
        ControlPartCode part = 0;
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
        c->log->push_back(c->name + " hit " + std::to_string(part));
        // Left unhandled so that the view's command is still sent after the hit, which the first
        // click test checks.
        return eventNotHandledErr;
    }
    case kEventControlInterceptSubviewClick:
        c->log->push_back(c->name + " intercept");
        return c->interceptAnswer;
    case kEventControlTrack:
        c->log->push_back(c->name + " track");
        // Declining to track leaves tracking to the standard handling, which asks for the part
        // again. That is where the second "button hit test" in a full click comes from.
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// The handler keeps the address of c, so c must live for as long as the view can receive these
// events.
void MakeClickable(HIViewRef view, Clickable* c) {
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlHitTest},
                                           {kEventClassControl, kEventControlHit},
                                           {kEventClassControl, kEventControlInterceptSubviewClick},
                                           {kEventClassControl, kEventControlTrack}};
    InstallEventHandler(HIObjectGetEventTarget(view), ClickableEvents, 4, kTypes, c, nullptr);
}

// Two lists filled in step: the entry at one index of sources sent the command at the same index
// of ids.
struct Commands {
    std::vector<UInt32> ids;
    std::vector<ControlRef> sources;
};

OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* data) {
    HICommandExtended command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<Commands*>(data)->ids.push_back(command.commandID);
    // The source is a union, and reading its control member is right here because the command
    // comes from a button view.
    static_cast<Commands*>(data)->sources.push_back(command.source.control);
    // Claims the command, so it goes no further than the window it was recorded on.
    return noErr;
}

// Reads the queue as the program's loop does, without waiting.
std::vector<EventRecord> Loop() {
    // Collects what is left for the program once views have had their turn, so a click or key
    // missing from the result was taken by a view. The loop ends at the first call that finds no
    // event.
    std::vector<EventRecord> events;
    EventRecord e;
    while (WaitNextEvent(everyEvent, &e, 0, nullptr)) events.push_back(e);
    return events;
}

bool HasMouseDown(const std::vector<EventRecord>& events) {
    for (const EventRecord& e : events)
        if (e.what == mouseDown) return true;
    return false;
}

TEST_F(HIViewTest, AClickInACompositingWindowGoesToTheDeepestViewAndSendsItsCommand) {
    // A Rect lists top, left, bottom, right: the window covers 100 to 400 down and 100 to 500
    // across the screen.
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    // Empties the queue of events from showing the window, so that later calls return just what
    // the test itself causes.
    Loop();
    std::vector<std::string> log;
    Clickable group{"group", &log}, button{"button", &log};
    HIViewRef groupView = AddPlainView(Content(w), CGRectMake(10, 10, 200, 100));
    HIViewRef buttonView = AddPlainView(groupView, CGRectMake(20, 20, 80, 20));
    MakeClickable(groupView, &group);
    MakeClickable(buttonView, &button);
    SetControlCommandID(buttonView, 'burn');
    Commands commands;
    static const EventTypeSpec kProcess = {kEventClassCommand, kEventCommandProcess};
    InstallEventHandler(GetWindowEventTarget(w), RecordCommand, 1, &kProcess, &commands, nullptr);

    // A Point is vertical first and in screen coordinates. 135, 135 is 35, 35 in the window and
    // 25, 25 in the group, whose origin is 10, 10. The button starts at 20, 20 there, so the click
    // lands 5, 5 inside it.
    HeadlessPresenter::Click(Point{135, 135});
    EXPECT_FALSE(HasMouseDown(Loop()));
    // Untracked, the part counts when the button comes up over it.
    EXPECT_EQ(log, (std::vector<std::string>{"group intercept", "button hit test", "button track", "button hit test",
                                             "button hit 10"}));
    EXPECT_EQ(commands.ids, std::vector<UInt32>{'burn'});
    EXPECT_EQ(commands.sources, std::vector<ControlRef>{buttonView});

    // A click on the content view itself is the program's.
    HeadlessPresenter::Click(Point{350, 450});
    // 350, 450 on the screen is 250 down and 350 across in the window, well outside the group, so
    // the mouse-down stays in the queue for the program.
    EXPECT_TRUE(HasMouseDown(Loop()));
}

TEST_F(HIViewTest, AnInterceptedOrRefusedClickReachesNoHit) {
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    Loop();
    std::vector<std::string> log;
    Clickable group{"group", &log}, button{"button", &log};
    HIViewRef groupView = AddPlainView(Content(w), CGRectMake(10, 10, 200, 100));
    HIViewRef buttonView = AddPlainView(groupView, CGRectMake(20, 20, 80, 20));
    MakeClickable(groupView, &group);
    MakeClickable(buttonView, &button);

    // The group now claims the click, so the button hears nothing, not even a hit test.
    group.interceptAnswer = noErr;
    HeadlessPresenter::Click(Point{135, 135});
    Loop();
    EXPECT_EQ(log, std::vector<std::string>{"group intercept"});

    log.clear();
    group.interceptAnswer = eventNotHandledErr;
    // A disabled view ends the click before its superview is asked to intercept, which is why the
    // log stays empty.
    DisableControl(buttonView);
    // HandleControlClick takes window coordinates, unlike the presenter's screen point: 35, 35
    // here is the same spot as 135, 135 above.
    EXPECT_EQ(HandleControlClick(buttonView, Point{35, 35}, 0, nullptr), kControlNoPart);
    EXPECT_EQ(log, std::vector<std::string>{});

    EnableControl(buttonView);
    // A hit test answered with no part stops the click there: neither track nor hit follows.
    button.part = kControlNoPart;
    EXPECT_EQ(HandleControlClick(buttonView, Point{35, 35}, 0, nullptr), kControlNoPart);
    EXPECT_EQ(log, (std::vector<std::string>{"group intercept", "button hit test"}));
}

// The intercept event holds the original mouse event as a parameter, and the positions are read
// from that inner event. Each call adds two points, the screen position first and the window
// position second.
OSStatus RecordInterceptedMouse(EventHandlerCallRef, EventRef event, void* data) {
    EventRef mouse = nullptr;
    GetEventParameter(event, kEventParamEventRef, typeEventRef, nullptr, sizeof mouse, nullptr, &mouse);
    auto* points = static_cast<std::vector<Point>*>(data);
    for (EventParamName name : {kEventParamMouseLocation, kEventParamWindowMouseLocation}) {
        // Stays at -1, -1 if the parameter is absent, so a missing position cannot pass for a real
        // one.
        Point p{-1, -1};
        GetEventParameter(mouse, name, typeQDPoint, nullptr, sizeof p, nullptr, &p);
        points->push_back(p);
    }
    return eventNotHandledErr;
}

TEST_F(HIViewTest, AnInterceptedClickCarriesTheMouseOnTheScreenAndInTheWindow) {
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    Loop();
    HIViewRef group = AddPlainView(Content(w), CGRectMake(10, 10, 200, 100));
    HIViewRef button = AddPlainView(group, CGRectMake(20, 20, 80, 20));
    std::vector<Point> points;
    static const EventTypeSpec kIntercept = {kEventClassControl, kEventControlInterceptSubviewClick};
    InstallEventHandler(HIObjectGetEventTarget(group), RecordInterceptedMouse, 1, &kIntercept, &points, nullptr);
    // The two coordinates differ so that swapping them would show. Window 35 down, 40 across
    // becomes screen 135 down, 140 across, as the window starts at 100, 100.
    HandleControlClick(button, Point{35, 40}, 0, nullptr);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(points[0].h, 140);
    EXPECT_EQ(points[0].v, 135);
    EXPECT_EQ(points[1].h, 40);
    EXPECT_EQ(points[1].v, 35);
}

TEST_F(HIViewTest, SimulatedClickHitsWithoutAMouse) {
    WindowRef w = NewCompositingWindow();
    std::vector<std::string> log;
    Clickable button{"button", &log};
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 10, 10));
    MakeClickable(view, &button);
    ControlPartCode part = 0;
    EXPECT_EQ(HIViewSimulateClick(view, kControlButtonPart, 0, &part), noErr);
    EXPECT_EQ(part, kControlButtonPart);
    // The part is given by the caller, so no intercept, hit test or track is logged, just the hit.
    EXPECT_EQ(log, std::vector<std::string>{"button hit 10"});
}

struct Focusable {
    std::vector<std::string>* log;
    std::string name;
    bool takesKeys = true;
};

// Serves two event classes: typed text is logged as a character, and anything else is taken as a
// request to set the focus part. The answer to the latter goes back in the same parameter the
// request came in.
OSStatus FocusEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* f = static_cast<Focusable*>(data);
    if (GetEventClass(event) == kEventClassTextInput) {
        UniChar c = 0;
        GetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, nullptr, sizeof c, nullptr, &c);
        // Tab goes back unhandled and unlogged, which leaves it free to move the focus.
        if (c == '\t') return eventNotHandledErr;
        f->log->push_back(f->name + " typed " + std::string(1, char(c)));
        return f->takesKeys ? noErr : eventNotHandledErr;
    }
    ControlPartCode part = 0;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    // Logs the part as asked, before it is resolved below: -1 for focus coming from the previous
    // view, -2 for focus coming backwards, and 0 for losing it.
    f->log->push_back(f->name + " focus " + std::to_string(part));
    // Next and previous are directions, not parts, so they are answered with an actual part. A
    // request for 0 passes through unchanged, and the view gives up the focus.
    if (part == kControlFocusNextPart || part == kControlFocusPrevPart) part = kControlEditTextPart;
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}

HIViewRef AddFocusable(HIViewRef parent, HIRect frame, Focusable* f) {
    HIViewRef view = HIViewTest::AddPlainViewFor(parent, frame);
    // Focus support is added once the view exists, as the plain class does not report it when
    // initialised. The last argument names features to clear, here none.
    HIViewChangeFeatures(view, kControlSupportsFocus, 0);
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlSetFocusPart},
                                           {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};
    InstallEventHandler(HIObjectGetEventTarget(view), FocusEvents, 2, kTypes, f, nullptr);
    return view;
}

TEST_F(HIViewTest, TabMovesTheFocusDownTheWindowAndKeysGoToTheFocusedView) {
    WindowRef w = NewCompositingWindow();
    SelectWindow(w);
    Loop();
    std::vector<std::string> log;
    Focusable name{&log, "name"}, size{&log, "size"}, off{&log, "off"};
    HIViewRef nameView = AddFocusable(Content(w), CGRectMake(0, 0, 50, 20), &name);
    HIViewRef sizeView = AddFocusable(Content(w), CGRectMake(0, 30, 50, 20), &size);
    HIViewRef offView = AddFocusable(Content(w), CGRectMake(0, 60, 50, 20), &off);
    // This view stands third in the order and supports focus, so being disabled is the one reason
    // to pass over it.
    DisableControl(offView);

    EXPECT_EQ(AdvanceKeyboardFocus(w), noErr);
    ControlRef focus = nullptr;
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, nameView);
    HeadlessPresenter::PressKey(0x00); // 'a'
    HeadlessPresenter::PressKey(0x30); // Tab
    HeadlessPresenter::PressKey(0x0B); // 'b'
    HeadlessPresenter::PressKey(0x30);
    Loop();
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, nameView) << "the focus wraps round past the disabled view";
    // Each Tab gives two entries, the old view losing the focus (0) and then the new one gaining
    // it (-1). The Tabs themselves are not logged as typed.
    EXPECT_EQ(log, (std::vector<std::string>{"name focus -1", "name typed a", "name focus 0", "size focus -1",
                                             "size typed b", "size focus 0", "name focus -1"}));
    (void)sizeView;
}

// Does the same as RecordCommand but keeps the command IDs alone, in a plain list.
OSStatus NoteCommand(EventHandlerCallRef, EventRef event, void* data) {
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
    return noErr;
}

// Views embedded in any order, some in a group whose own place moves them:
// Tab reads the window row by row from the top, each row from the left, and
// a view a little lower than its neighbour still shares its row.
TEST_F(HIViewTest, TabFollowsTheViewsPlacesOnTheScreenNotTheirEmbeddingOrder) {
    WindowRef w = NewCompositingWindow();
    SelectWindow(w);
    Loop();
    std::vector<std::string> log;
    Focusable ok{&log, "ok"}, cancel{&log, "cancel"}, name{&log, "name"}, label{&log, "label"}, inner{&log, "inner"},
        beside{&log, "beside"};
    AddFocusable(Content(w), CGRectMake(200, 250, 60, 20), &ok);
    AddFocusable(Content(w), CGRectMake(120, 250, 60, 20), &cancel);
    // The group takes no focus itself but shifts its contents by 100: inner lands at 114 down and
    // beside at 120, between the label's row at the top and the buttons at 250.
    HIViewRef group = HIViewTest::AddPlainViewFor(Content(w), CGRectMake(0, 100, 300, 100));
    AddFocusable(group, CGRectMake(150, 20, 100, 20), &beside);
    AddFocusable(group, CGRectMake(10, 14, 100, 20), &inner);
    AddFocusable(Content(w), CGRectMake(120, 12, 150, 22), &name);
    AddFocusable(Content(w), CGRectMake(10, 10, 100, 16), &label);

    std::vector<std::string> visited;
    // There are six views to visit, so the seventh Tab shows that the order wraps back to the
    // first.
    for (int i = 0; i < 7; ++i) {
        HeadlessPresenter::PressKey(0x30); // Tab
        Loop();
        ASSERT_FALSE(log.empty());
        // The newest entry must be a view gaining the focus. Cutting at the first space splits
        // "label focus -1" into the name and " focus -1".
        ASSERT_EQ(log.back().substr(log.back().find(' ')), " focus -1");
        visited.push_back(log.back().substr(0, log.back().find(' ')));
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"label", "name", "inner", "beside", "cancel", "ok", "label"}));
    // The seventh Tab left the focus on the label, the first view, so going back wraps to the last
    // one, ok.
    HeadlessPresenter::PressKey(0x30, shiftKey);
    Loop();
    EXPECT_EQ(log.back(), "ok focus -2") << "Shift-Tab goes back along the same order";
}

TEST_F(HIViewTest, TabStopsAtButtonsWhichSpaceAndReturnPressWhileTheProgramsFocusMovesPassThem) {
    WindowRef w = NewCompositingWindow();
    SelectWindow(w);
    Loop();
    std::vector<std::string> log;
    Focusable name{&log, "name"};
    HIViewRef nameView = AddFocusable(Content(w), CGRectMake(0, 0, 50, 20), &name);
    // As top, left, bottom, right, these place the button at 40 to 60 down and the check box at 70
    // to 90. Below the name field at 0 to 20, that makes the Tab order name, button, check box.
    Rect okBounds{40, 10, 60, 90}, boxBounds{70, 10, 90, 150};
    HIViewRef ok = nullptr, box = nullptr;
    ASSERT_EQ(CreatePushButtonControl(w, &okBounds, CFSTR("OK"), &ok), noErr);
    // Starts at 0, and the true asks the box to toggle itself, so a press shows in its value
    // without any handler.
    ASSERT_EQ(CreateCheckBoxControl(w, &boxBounds, CFSTR("Verify"), 0, true, &box), noErr);
    SetControlCommandID(ok, 'okay');
    std::vector<UInt32> commands;
    const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
    InstallEventHandler(GetWindowEventTarget(w), NoteCommand, 1, &kCommand, &commands, nullptr);
    ControlRef focus = nullptr;
    EXPECT_EQ(AdvanceKeyboardFocus(w), noErr);
    // The second move finds no other view that takes typing and comes round to the name field
    // again.
    EXPECT_EQ(AdvanceKeyboardFocus(w), noErr);
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, nameView) << "the program's own moves keep to the views that take typing";

    HeadlessPresenter::PressKey(0x30); // Tab
    Loop();
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, ok);
    HeadlessPresenter::PressKey(0x31); // Space
    HeadlessPresenter::PressKey(0x24); // Return
    Loop();
    // One command for Space and one for Return: each key presses the focused button once.
    EXPECT_EQ(commands, (std::vector<UInt32>{'okay', 'okay'}));
    HeadlessPresenter::PressKey(0x30);
    HeadlessPresenter::PressKey(0x31);
    HeadlessPresenter::PressKey(0x24); // no press of a check box
    Loop();
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, box);
    // Space took the value from 0 to 1. Had Return pressed the box as well, it would be back at 0.
    EXPECT_EQ(GetControl32BitValue(box), 1);
    HeadlessPresenter::PressKey(0x30, shiftKey);
    Loop();
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, ok) << "Shift-Tab goes back";
    Rect content;
    GetWindowBounds(w, kWindowContentRgn, &content);
    // 150 down and 200 across is clear of all three views, which end at 90 down and 150 across.
    // The presenter wants screen coordinates, so the content's corner is added.
    HeadlessPresenter::Click(Point{short(content.top + 150), short(content.left + 200)});
    Loop();
    GetKeyboardFocus(w, &focus);
    EXPECT_EQ(focus, nullptr) << "a click elsewhere takes the keyboard's focus away from the button";
    // Still the two from the button: neither the check box nor the click on the background sent a
    // command.
    EXPECT_EQ(commands.size(), 2u);
}

TEST_F(HIViewTest, KeysAViewCannotTakeStayTheProgramsToRead) {
    WindowRef w = NewCompositingWindow();
    SelectWindow(w);
    AddPlainView(Content(w), CGRectMake(0, 0, 50, 20));
    Loop();
    HeadlessPresenter::PressKey(0x30); // Tab, with nothing to focus
    HeadlessPresenter::PressKey(0x00, cmdKey);
    int keys = 0;
    // Adds 1 for each key-down the program gets to read; both the Tab and the command key must
    // come through.
    for (const EventRecord& e : Loop()) keys += e.what == keyDown;
    EXPECT_EQ(keys, 2);
}

// The event names its region by reference, and the ID given at creation is looked up from that.
// Just its number is logged, which is enough to tell the regions apart.
OSStatus RecordTracking(EventHandlerCallRef, EventRef event, void* data) {
    MouseTrackingRef ref = nullptr;
    GetEventParameter(event, kEventParamMouseTrackingRef, typeMouseTrackingRef, nullptr, sizeof ref, nullptr, &ref);
    MouseTrackingRegionID id{};
    GetMouseTrackingRegionID(ref, &id);
    static_cast<std::vector<std::string>*>(data)->push_back(
        (GetEventKind(event) == kEventMouseEntered ? "entered " : "exited ") + std::to_string(id.id));
    return noErr;
}

TEST_F(HIViewTest, TrackingRegionsTellTheirOwnTargetWhenTheMouseComesAndGoes) {
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    HIViewRef left = AddPlainView(Content(w), CGRectMake(0, 0, 50, 50));
    HIViewRef right = AddPlainView(Content(w), CGRectMake(100, 0, 50, 50));
    std::vector<std::string> leftLog, rightLog;
    static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseEntered}, {kEventClassMouse, kEventMouseExited}};
    InstallEventHandler(HIObjectGetEventTarget(left), RecordTracking, 2, kTypes, &leftLog, nullptr);
    InstallEventHandler(HIObjectGetEventTarget(right), RecordTracking, 2, kTypes, &rightLog, nullptr);
    MouseTrackingRef leftRegion = nullptr, rightRegion = nullptr;
    RgnHandle area = NewRgn();
    SetRectRgn(area, 0, 0, 50, 50);
    CreateMouseTrackingRegion(w, area, nullptr, kMouseTrackingOptionsStandard, {'test', 1}, nullptr,
                              HIObjectGetEventTarget(left), &leftRegion);
    // SetRectRgn takes left, top, right, bottom, so this covers the right view in window
    // coordinates. The same handle serves both regions and is then disposed, so each tracking
    // region has to keep its own copy of the area.
    SetRectRgn(area, 100, 0, 150, 50);
    CreateMouseTrackingRegion(w, area, nullptr, kMouseTrackingOptionsStandard, {'test', 2}, nullptr,
                              HIObjectGetEventTarget(right), &rightRegion);
    DisposeRgn(area);

    // Vertical first, on the screen. The path starts outside, enters the left region, moves within
    // it without a new event, crosses to the right region (110, 210 is 10 down, 110 across in the
    // window), and leaves.
    const Point path[] = {{300, 300}, {110, 110}, {120, 120}, {110, 210}, {110, 300}};
    for (Point p : path) {
        HeadlessPresenter::MoveMouse(p);
        // Gives each move its turn before the next one, without taking any event off the queue.
        EventAvail(everyEvent, nullptr);
    }
    EXPECT_EQ(leftLog, (std::vector<std::string>{"entered 1", "exited 1"}));
    EXPECT_EQ(rightLog, (std::vector<std::string>{"entered 2", "exited 2"}));
    ReleaseMouseTrackingRegion(leftRegion);
    HeadlessPresenter::MoveMouse(Point{110, 110});
    EventAvail(everyEvent, nullptr);
    // The mouse is back over the left view, but its region was released, so no third entry is
    // added.
    EXPECT_EQ(leftLog.size(), 2u);
    (void)rightRegion;
}

TEST_F(HIViewTest, ARegionWhoseViewWentTellsNobody) {
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 50, 50));
    std::vector<std::string> log;
    static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseEntered}};
    InstallEventHandler(HIObjectGetEventTarget(view), RecordTracking, 1, kTypes, &log, nullptr);
    RgnHandle area = NewRgn();
    SetRectRgn(area, 0, 0, 50, 50);
    MouseTrackingRef region = nullptr;
    CreateMouseTrackingRegion(w, area, nullptr, 0, {'test', 1}, nullptr, HIObjectGetEventTarget(view), &region);
    DisposeRgn(area);
    // The view goes while the region that targets it is still there. The move below then enters
    // the region's area, and the log must stay empty.
    DisposeControl(view);
    HeadlessPresenter::MoveMouse(Point{110, 110});
    EventAvail(everyEvent, nullptr);
    EXPECT_TRUE(log.empty());
}

struct DragLog {
    std::vector<std::string> events;
    bool accept = true;
};

OSStatus DragEvents(EventHandlerCallRef, EventRef event, void* data) {
    auto* d = static_cast<DragLog*>(data);
    const char* names[] = {"enter", "within", "leave", "receive"};
    // The names are picked by distance from the enter event, so this relies on the four kinds
    // being numbered one after another in this order. The handler must not be installed for any
    // other kind.
    d->events.push_back(names[GetEventKind(event) - kEventControlDragEnter]);
    // Acceptance is given once, on entering, and decides whether later events for the same drag
    // reach the view.
    if (GetEventKind(event) == kEventControlDragEnter) {
        Boolean accept = d->accept;
        SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof accept, &accept);
    }
    return noErr;
}

TEST_F(HIViewTest, DragsReachTheViewUnderThemThatTracksDrags) {
    WindowRef w = NewCompositingWindow();
    HIViewRef target = AddPlainView(Content(w), CGRectMake(0, 0, 50, 50));
    HIViewRef refuser = AddPlainView(Content(w), CGRectMake(100, 0, 50, 50));
    DragLog targetLog, refuserLog;
    refuserLog.accept = false;
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDragEnter},
                                           {kEventClassControl, kEventControlDragWithin},
                                           {kEventClassControl, kEventControlDragLeave},
                                           {kEventClassControl, kEventControlDragReceive}};
    InstallEventHandler(HIObjectGetEventTarget(target), DragEvents, 4, kTypes, &targetLog, nullptr);
    InstallEventHandler(HIObjectGetEventTarget(refuser), DragEvents, 4, kTypes, &refuserLog, nullptr);
    // Handling drag events is not enough by itself; each view must also have drag tracking turned
    // on.
    SetControlDragTrackingEnabled(target, true);
    SetControlDragTrackingEnabled(refuser, true);
    // Just a non-null value to pass along as the drag; the handlers here do not read it.
    auto* drag = reinterpret_cast<DragRef>(&targetLog);

    EXPECT_EQ(HandleControlDragTracking(w, kDragTrackingInWindow, drag, Point{10, 10}), noErr);
    EXPECT_EQ(HandleControlDragTracking(w, kDragTrackingInWindow, drag, Point{10, 20}), noErr);
    // 110 across leaves the target, which ends at 50, and enters the refuser, which starts at 100.
    // One call thus gives the target its leave and the refuser its enter, and returns the refusal.
    EXPECT_EQ(HandleControlDragTracking(w, kDragTrackingInWindow, drag, Point{10, 110}), dragNotAcceptedErr);
    EXPECT_EQ(HandleControlDragTracking(w, kDragTrackingInWindow, drag, Point{10, 120}), dragNotAcceptedErr);
    EXPECT_EQ(HandleControlDragReceive(w, drag, Point{10, 120}), dragNotAcceptedErr);
    EXPECT_EQ(HandleControlDragTracking(w, kDragTrackingInWindow, drag, Point{10, 10}), noErr);
    EXPECT_EQ(HandleControlDragReceive(w, drag, Point{10, 10}), noErr);
    EXPECT_EQ(targetLog.events, (std::vector<std::string>{"enter", "within", "leave", "enter", "receive"}));
    // After refusing on enter, the view is told nothing more, neither of the next move, nor of the
    // drop, nor of the drag going away.
    EXPECT_EQ(refuserLog.events, std::vector<std::string>{"enter"});
}

} // namespace

namespace {

// A global because the callback is given no data pointer of its own. The test sets it to 0 before
// the part that counts.
int gCallbackRequests = 0;

OSStatus TagFromCallback(ControlRef, Point, HMContentRequest request, HMContentProvidedType* provided,
                         HMHelpContentRec* content) {
    gCallbackRequests++;
    // Other requests, such as the one to dispose of the content, are counted and nothing else. The
    // string is a constant, so there is nothing to release for them.
    if (request == kHMSupplyContent) {
        content->version = kMacHelpVersion;
        content->content[0] = HMHelpContent{kHMCFStringContent, CFSTR("From the callback")};
        *provided = kHMContentProvided;
    }
    return noErr;
}

TEST_F(HIViewTest, HelpTagsComeFromTheViewUnderTheMouseOrTheNearestSuperviewWithOne) {
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    HIViewRef group = AddPlainView(Content(w), CGRectMake(0, 0, 100, 100));
    HIViewRef plain = AddPlainView(group, CGRectMake(10, 10, 20, 20));
    HIViewRef called = AddPlainView(Content(w), CGRectMake(200, 0, 20, 20));
    HMHelpContentRec set{};
    set.version = kMacHelpVersion;
    set.content[0] = HMHelpContent{kHMCFStringContent, CFSTR("Files to write")};
    HMSetControlHelpContent(group, &set);
    HMInstallControlContentCallback(called, NewHMControlContentUPP(TagFromCallback));

    HMHelpContentRec tag{};
    // 115, 115 is 15, 15 in the window, inside the small plain view. That has no help of its own,
    // so the search goes up to the group, which supplies its text.
    ASSERT_EQ(HMCopyControlTag(w, Point{115, 115}, &tag), kHMContentProvided);
    EXPECT_EQ(CFStringCompare(tag.content[0].tagCFString, CFSTR("Files to write"), 0), kCFCompareEqualTo);
    // Without a hot rectangle of its own the tag covers its view, globally.
    EXPECT_EQ((std::vector<short>{tag.absHotRect.top, tag.absHotRect.left, tag.absHotRect.bottom,
                                  tag.absHotRect.right}),
              (std::vector<short>{100, 100, 200, 200}));
    HMDisposeControlTag(w, Point{115, 115}, &tag);

    gCallbackRequests = 0;
    // 5 down and 205 across in the window, inside the view with the callback.
    ASSERT_EQ(HMCopyControlTag(w, Point{105, 305}, &tag), kHMContentProvided);
    EXPECT_EQ(CFStringCompare(tag.content[0].tagCFString, CFSTR("From the callback"), 0), kCFCompareEqualTo);
    HMDisposeControlTag(w, Point{105, 305}, &tag);
    // One request to supply the content when the tag is copied, and one when it is disposed of.
    EXPECT_EQ(gCallbackRequests, 2);

    // 250 down and 350 across lies outside the views added here, and no help was set on the
    // content view beneath them.
    EXPECT_EQ(HMCopyControlTag(w, Point{350, 450}, &tag), kHMContentNotProvided);
    (void)plain;
}

} // namespace
