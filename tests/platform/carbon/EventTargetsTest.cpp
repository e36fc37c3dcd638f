/*
 * Checks the order in which event handlers are asked and how far an event travels. Handlers on a
 * window, control, menu or the application write their names into one shared trace string, so the
 * order of calls can be compared as text. An event starts at the target it is sent to, goes from
 * the newest handler to the oldest, and climbs to the target above while the answer is "not
 * handled". The last tests let the standard handlers of the application and of a window do the
 * work. Handlers are installed by pointer, so each must outlive the sending.
 */
#include "ModelFixture.h"

#include "carbon/events/CarbonEvents.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/Sheets.h"
#include "carbon/dialogs/StandardAlerts.h"

#include <string>

namespace {

// Shared by the handlers and the events: Install() listens for this kind and NewCommandEvent()
// makes it.
constexpr EventTypeSpec kCommandType{kEventClassCommand, 1};

// Each handler writes its name into the shared trace and answers its status;
// one that passes on calls CallNextEventHandler first.
struct Handler {
    std::string name;
    OSStatus answer;
    bool callNext = false;
    // Install() sets this. A test that installs a handler directly must set it first, because
    // Trace() writes through it unchecked.
    std::string* trace = nullptr;
};

// The name is written before the rest of the chain runs and the status in brackets after it, so
// the trace shows how the calls are nested. The handler's own answer is returned whatever the rest
// answered.
OSStatus Trace(EventHandlerCallRef call, EventRef event, void* data) {
    auto* h = static_cast<Handler*>(data);
    *h->trace += h->name + " ";
    if (h->callNext) {
        OSStatus next = CallNextEventHandler(call, event);
        *h->trace += "(" + std::to_string(next) + ") ";
    }
    return h->answer;
}

// The caller owns the event and has to release it.
EventRef NewCommandEvent() {
    EventRef event = nullptr;
    EXPECT_EQ(CreateEvent(nullptr, kEventClassCommand, 1, 0, kEventAttributeNone, &event), noErr);
    return event;
}

class EventTargets : public ModelTest {
protected:
    // The application's target outlives a test, so handlers left on it would point at dead locals.
    // A test that removes a handler itself must also take it out of the list, or it would be
    // removed a second time here.
    void TearDown() override {
        for (EventHandlerRef ref : fInstalled) RemoveEventHandler(ref);
        ModelTest::TearDown();
    }

    // Only the address of the handler is passed on, so it must stay where it is for as long as it
    // is installed.
    void Install(EventTargetRef target, Handler& handler) {
        handler.trace = &fTrace;
        EventHandlerRef ref = nullptr;
        ASSERT_EQ(InstallEventHandler(target, NewEventHandlerUPP(Trace), 1, &kCommandType, &handler, &ref), noErr);
        fInstalled.push_back(ref);
    }

    // With options of 0 an unhandled event climbs to the targets above.
    OSStatus Send(EventTargetRef target, OptionBits options = 0) {
        EventRef event = NewCommandEvent();
        OSStatus status = SendEventToEventTargetWithOptions(event, target, options);
        ReleaseEvent(event);
        return status;
    }

    std::string fTrace;
    std::vector<EventHandlerRef> fInstalled;
};

TEST_F(EventTargets, TheNewestHandlerIsAskedFirstAndNotHandledFallsThrough) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler older{"older", noErr}, newer{"newer", eventNotHandledErr};
    Install(GetWindowEventTarget(w), older);
    Install(GetWindowEventTarget(w), newer);
    // The newer handler passes the event on, so the status is that of the older one.
    EXPECT_EQ(Send(GetWindowEventTarget(w)), noErr);
    EXPECT_EQ(fTrace, "newer older ");
}

TEST_F(EventTargets, UnhandledEventsClimbFromWindowToApplicationUnlessToldNot) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler window{"window", eventNotHandledErr}, application{"application", noErr};
    Install(GetWindowEventTarget(w), window);
    Install(GetApplicationEventTarget(), application);
    EXPECT_EQ(Send(GetWindowEventTarget(w)), noErr);
    EXPECT_EQ(fTrace, "window application ");

    fTrace.clear();
    // The application's handler would have taken the event, but it is not asked, so the window's
    // "not handled" is the final answer.
    EXPECT_EQ(Send(GetWindowEventTarget(w), kEventTargetDontPropagate), eventNotHandledErr);
    EXPECT_EQ(fTrace, "window ");
}

TEST_F(EventTargets, MenusHaveTheApplicationAbove) {
    MenuRef menu = nullptr;
    ASSERT_EQ(CreateNewMenu(130, 0, &menu), noErr);
    Handler onMenu{"menu", eventNotHandledErr}, application{"application", eventNotHandledErr};
    Install(GetMenuEventTarget(menu), onMenu);
    Install(GetApplicationEventTarget(), application);
    // Everyone on the way passes, so the sender gets "not handled" back.
    EXPECT_EQ(Send(GetMenuEventTarget(menu)), eventNotHandledErr);
    EXPECT_EQ(fTrace, "menu application ");
    // A target's handlers go with it: removed first, while it still exists.
    RemoveEventHandler(fInstalled[0]);
    fInstalled.erase(fInstalled.begin());
    ReleaseMenu(menu);
}

TEST_F(EventTargets, ControlsHaveTheirWindowAbove) {
    AlertStdCFStringAlertParamRec params;
    GetStandardAlertDefaultParams(&params, kStdCFStringAlertVersionOne);
    DialogRef alert = nullptr;
    // The alert is only created, never run: it serves to give a button inside a window.
    ASSERT_EQ(CreateStandardAlert(kAlertNoteAlert, CFSTR("Note"), nullptr, &params, &alert), noErr);
    ControlRef button = nullptr;
    ASSERT_EQ(GetDialogItemAsControl(alert, 1, &button), noErr);
    Handler control{"control", eventNotHandledErr}, window{"window", eventNotHandledErr};
    Handler application{"application", noErr};
    Install(GetControlEventTarget(button), control);
    Install(GetWindowEventTarget(GetDialogWindow(alert)), window);
    Install(GetApplicationEventTarget(), application);
    // Asking twice must give the same target, or handlers installed through one call would not
    // hear events sent through another.
    EXPECT_EQ(GetControlEventTarget(button), GetControlEventTarget(button));
    EXPECT_EQ(Send(GetControlEventTarget(button)), noErr);
    EXPECT_EQ(fTrace, "control window application ");
    // The control's and the window's handlers are the first two in the list and go before the
    // dialog does. The application's stays for TearDown().
    RemoveEventHandler(fInstalled[0]);
    RemoveEventHandler(fInstalled[1]);
    fInstalled.erase(fInstalled.begin(), fInstalled.begin() + 2);
    DisposeDialog(alert);
}

TEST_F(EventTargets, CallNextHandlerRunsTheRestOfTheChainOnce) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler bottom{"bottom", eventNotHandledErr}, application{"application", noErr};
    Handler top{"top", eventNotHandledErr, true};
    Install(GetApplicationEventTarget(), application);
    Install(GetWindowEventTarget(w), bottom);
    Install(GetWindowEventTarget(w), top);
    // The top handler's own "not handled" does not send the event down again.
    EXPECT_EQ(Send(GetWindowEventTarget(w)), eventNotHandledErr);
    EXPECT_EQ(fTrace, "top bottom application (0) ");
}

TEST_F(EventTargets, ARemovedHandlerIsNoLongerAsked) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler only{"only", noErr};
    Install(GetWindowEventTarget(w), only);
    ASSERT_EQ(RemoveEventHandler(fInstalled.back()), noErr);
    // Taken off the list because TearDown() would otherwise remove it again.
    fInstalled.pop_back();
    EXPECT_EQ(Send(GetWindowEventTarget(w)), eventNotHandledErr);
    EXPECT_EQ(fTrace, "");
}

// Kinds added to an older handler leave it behind the newer one; removed
// kinds are no longer its.
TEST_F(EventTargets, KindsAddedToAHandlerKeepItsPlace) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler older{"older", eventNotHandledErr}, newer{"newer", eventNotHandledErr};
    EventHandlerRef olderRef = nullptr;
    older.trace = &fTrace;
    // The older handler starts with another kind, so it is in the chain but does not hear the
    // first event. It is installed directly because Install() knows only the common kind.
    const EventTypeSpec other{kEventClassCommand, 2};
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(w), NewEventHandlerUPP(Trace), 1, &other, &older, &olderRef),
              noErr);
    fInstalled.push_back(olderRef);
    Install(GetWindowEventTarget(w), newer);
    EXPECT_EQ(Send(GetWindowEventTarget(w)), eventNotHandledErr);
    EXPECT_EQ(fTrace, "newer ");

    fTrace.clear();
    ASSERT_EQ(AddEventTypesToHandler(olderRef, 1, &kCommandType), noErr);
    // Adding the same kind twice must not make the handler run twice: the trace below has "older"
    // once.
    ASSERT_EQ(AddEventTypesToHandler(olderRef, 1, &kCommandType), noErr);
    Send(GetWindowEventTarget(w));
    EXPECT_EQ(fTrace, "newer older ");

    fTrace.clear();
    // One removal is enough, although the kind was added twice.
    ASSERT_EQ(RemoveEventTypesFromHandler(olderRef, 1, &kCommandType), noErr);
    Send(GetWindowEventTarget(w));
    EXPECT_EQ(fTrace, "newer ");
    EXPECT_EQ(AddEventTypesToHandler(nullptr, 1, &kCommandType), paramErr);
}

TEST_F(EventTargets, SendToAllHandlersAsksEveryOne) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    Handler a{"a", noErr}, b{"b", noErr}, app{"app", noErr};
    Install(GetApplicationEventTarget(), app);
    Install(GetWindowEventTarget(w), a);
    Install(GetWindowEventTarget(w), b);
    // Both handlers take the event and both are still asked, but it stays at the window: "app" is
    // missing from the trace.
    EXPECT_EQ(Send(GetWindowEventTarget(w), kEventTargetSendToAllHandlers), noErr);
    EXPECT_EQ(fTrace, "b a ");
}

// The application's standard handler turns activation into the suspend and
// resume events the loop reads, after the program's own handlers passed.
TEST_F(EventTargets, ActivationReachesTheStandardHandlerAfterTheProgramsOwn) {
    // One handler listens for both kinds, which is why its name appears twice at the end.
    static const EventTypeSpec kActivation[] = {{kEventClassApplication, kEventAppActivated},
                                                {kEventClassApplication, kEventAppDeactivated}};
    Handler program{"program", eventNotHandledErr};
    program.trace = &fTrace;
    EventHandlerRef ref = nullptr;
    ASSERT_EQ(InstallApplicationEventHandler(Trace, 2, kActivation, &program, &ref), noErr);
    fInstalled.push_back(ref);

    // In the expected message the high byte is 1, and the lowest bit is 1 for the resume and 0 for
    // the suspend. A front of 0 stands for anything but the system process.
    struct Case {
        UInt32 kind;
        UInt32 message;
        UInt32 front;
    };
    // Deactivation comes first, so the test ends with the application active again.
    for (Case c : {Case{kEventAppDeactivated, 0x01000000, kSystemProcess}, Case{kEventAppActivated, 0x01000001, 0}}) {
        EventRef event = nullptr;
        ASSERT_EQ(CreateEvent(nullptr, kEventClassApplication, c.kind, 0, 0, &event), noErr);
        // The program's handler answers "not handled", so noErr here comes from the standard
        // handler behind it.
        EXPECT_EQ(SendEventToEventTarget(event, GetApplicationEventTarget()), noErr);
        ReleaseEvent(event);
        std::vector<EventRecord> events = Drain();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].what, osEvt);
        EXPECT_EQ(events[0].message, c.message);
        ProcessSerialNumber front{};
        GetFrontProcess(&front);
        // Compares only whether the system process is in front, not which process is there
        // instead.
        EXPECT_EQ(front.lowLongOfPSN == kSystemProcess, c.front == kSystemProcess);
    }
    EXPECT_EQ(fTrace, "program program ");
}

TEST_F(EventTargets, AWindowsStandardHandlerClosesIt) {
    WindowRef w = NewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, Rect{100, 100, 200, 300});
    EventRef event = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &event), noErr);
    EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(w)), noErr);
    ReleaseEvent(event);
    // The window is gone after the close event, so its reference must not be used any more. It was
    // the only one, which leaves the list empty.
    EXPECT_EQ(GetWindowList(), nullptr);
}

} // namespace
