/*
 * Takes events from the system one at a time and turns them into calls on the desktop, the gopher,
 * a window or the application. ProcessEvent settles the cursor, waits in GetAnEvent and passes
 * what came to DispatchEvent, which picks a handler by event kind. AppleEventIdle feeds the same
 * DispatchEvent while an Apple event waits for the user. Both paths share fMouseRgn:
 * DispatchCursor is given it before a wait, and the wait then reports when the mouse leaves it.
 * InitAppleEvents must have run before a high-level event can reach the object model's handlers.
 */
#include "src/framework/core/CSwitchboard.h"

#include "carbon/menus/Menus.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "quicktime/MoviesTask.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/system/UApplicationInfo.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/views/CView.h"
#include "src/framework/windows/CWindow.h"
#include "src/framework/core/SystemInfo.h"
#include "src/framework/scripting/CAppleEventObject.h"

EventRecord gLastMouseDown{};
EventRecord gLastMouseUp{};

namespace {

// The '=' key of the US layout, which gives '+' with Shift.
constexpr Byte kEqualsKeyCode = 24;
// An osEvt keeps its kind in the top byte of the message: 0x01000001 shifted by 24 gives 1, a
// suspend or resume, and its lowest bit then says resume.
constexpr UInt32 kOSEventMessageShift = 24;

// The character is the low byte of the message and the key code the byte above it: 0x183D gives
// '=' (0x3D) and key 24 (0x18).
char CharOf(const EventRecord* event) { return char(event->message & charCodeMask); }
Byte KeyCodeOf(const EventRecord* event) { return Byte((event->message & keyCodeMask) >> 8); }

void SetCharOf(EventRecord* event, char ch) {
    // The cast to UInt8 matters for characters above 127, which as a signed char would spread ones
    // over the key code and the bits above it.
    event->message = (event->message & ~UInt32(charCodeMask)) | UInt8(ch);
}

// Command-'=' stands for Command-'+', so that a menu item keyed '+' answers
// to its key without Shift; on a Japanese keyboard that key is '^'.
void RewriteCommandPlus(EventRecord* event) {
    if (!(event->modifiers & cmdKey)) return;
    char ch = CharOf(event);
    // The key code test leaves an '=' from another key, such as the keypad's, unchanged.
    if (ch == '=' && KeyCodeOf(event) == kEqualsKeyCode) SetCharOf(event, '+');
    else if (ch == '^' && AppIsJapanese()) SetCharOf(event, '+');
}

// For update and activate events the message is the window itself. Callers test the answer for
// null before using it.
CWindow* FrameworkWindowOf(const EventRecord* event) {
    return CWindow::FromMacWindow(GetWindowFromEventMessage(event->message));
}

// A negative window kind marks a window of the system, not of the program. With no window in front
// the answer is false.
bool SystemWindowInFront() {
    WindowRef front = FrontWindow();
    return front && GetWindowKind(front) < 0;
}

} // namespace

CSwitchboard::CSwitchboard() : fMouseRgn(FailNIL(NewRgn())) {}

CSwitchboard::~CSwitchboard() { DisposeRgn(fMouseRgn); }

// AEObjectInit comes first because accessors and object callbacks can be installed only once the
// object support library is set up. A failure part way raises and leaves the earlier installations
// in place.
void CSwitchboard::InitAppleEvents() {
    if (!gSystem.hasAppleEvents) return;
    FailOSErr(AEObjectInit());
    FailOSErr(AESetInteractionAllowed(kAEInteractWithAll));
    InstallEventHandlers();
    InstallObjectAccessors();
    InstallCallbacks();
    InstallCoercionHandlers();
}

namespace {

// Keep this an aggregate: ids merely refers to the array its braces make, which lives as long as
// the table element it initializes. A copy must not outlive that table.
struct SuiteEvents {
    AEEventClass eventClass;
    std::initializer_list<AEEventID> ids;
    AEEventHandlerUPP handler;
};

} // namespace

// The dictionary request is the application's too: on this platform no
// system service answers it on the program's behalf.
void CSwitchboard::InstallEventHandlers() {
    const AEEventHandlerUPP app = CAppleEventObject::GenericAppHandler;
    const AEEventHandlerUPP result = CAppleEventObject::GenericResultHandler;
    const AEEventHandlerUPP noResult = CAppleEventObject::GenericNoResultHandler;
    const AEEventHandlerUPP insertion = CAppleEventObject::GenericInsertionHandler;
    const AEEventHandlerUPP gopher = CAppleEventObject::GenericGopherHandler;
    // A row joins one event class to one handler, so a class appears once for each handler it
    // needs: in the core suite 'getd' goes to the result handler, 'clos' to the no-result one.
    const SuiteEvents table[] = {
        {kCoreEventClass, {'oapp', 'rapp', 'odoc', 'quit', 'pref', 'rec1', 'rec0', 'obit'}, app},
        {kCoreEventClass, {'pdoc'}, noResult},
        {kAECoreSuite, {'clon', 'cnte', 'getd', 'dsiz', 'move', 'setd'}, result},
        {kAECoreSuite, {'clos', 'delo', 'save'}, noResult},
        {kAECoreSuite, {'crel'}, insertion},
        {kAECoreSuite, {'doex'}, app},
        {kAEMiscStandards, {'begi', 'dosc', 'endt', 'isun', 'ttrm'}, app},
        {kAEMiscStandards, {'copy', 'cut ', 'past', 'redo', 'undo'}, gopher},
        {kAEMiscStandards, {'rvrt'}, noResult},
        {'ascr', {'gdte'}, app},
    };
    // Each pair goes through the virtual InstallEventHandler, so an override sees them all; the
    // first refusal raises and the remaining pairs stay uninstalled.
    for (const SuiteEvents& suite : table)
        for (AEEventID id : suite.ids)
            InstallEventHandler(suite.eventClass, id, suite.handler);
}

void CSwitchboard::InstallObjectAccessors() {
    InstallObjectAccessor(typeWildCard, typeWildCard, CAppleEventObject::MyAccessObject);
}

void CSwitchboard::InstallCallbacks() {
    // The null stands where a token disposal callback would go; the library then disposes of
    // tokens as ordinary descriptors.
    FailOSErr(AESetObjectCallbacks(CAppleEventObject::MyCompareObjects, CAppleEventObject::MyCountObjects, nullptr,
                                   CAppleEventObject::MyGetMarkToken, CAppleEventObject::MyMarkObject,
                                   CAppleEventObject::MyAdjustMarks, CAppleEventObject::MyGetErrDesc));
}

void CSwitchboard::InstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler) {
    // The 0 is the reference constant handed to the handler, and false puts the entry in the
    // application's own table, not the system's.
    FailOSErr(AEInstallEventHandler(eventClass, eventID, handler, 0, false));
}

void CSwitchboard::InstallObjectAccessor(DescType desiredClass, DescType containerClass, OSLAccessorUPP accessor) {
    FailOSErr(AEInstallObjectAccessor(desiredClass, containerClass, accessor, 0, false));
}

void CSwitchboard::ProcessEvent() {
    if (gACurs) CACurs::StopSpinning();
    // GetMouse answers in the coordinates of the current port, so the desktop is prepared before
    // the mouse is read. The region must be up to date before the wait below uses it.
    gDesktop->Prepare();
    Point where;
    GetMouse(&where);
    gDesktop->DispatchCursor(where, fMouseRgn);

    EventRecord event{};
    bool gotEvent = GetAnEvent(&event);
    // Repeaters get their time on every pass, with or without an event and before it is
    // dispatched. Idlers get theirs only through DoIdle, so a run of real events holds them back.
    LPeriodical::DevoteTimeToRepeaters(event);
    if (gotEvent) DispatchEvent(&event);
    else DoIdle(&event);
}

bool CSwitchboard::GetAnEvent(EventRecord* event) {
    // The sleep time must not be negative: as a UInt32 it would become a very long wait. When the
    // mouse leaves fMouseRgn, the wait ends with a mouse-moved event.
    const bool gotEvent = WaitNextEvent(everyEvent, event, UInt32(gSleepTime), fMouseRgn);
    // A null movie means all active movies, and 0 gives each of them one turn.
    if (fMoviesActive) MoviesTask(nullptr, 0);
    return gotEvent;
}

void CSwitchboard::DispatchEvent(EventRecord* event) {
    switch (event->what) {
    case mouseDown: DoMouseDown(event); break;
    case mouseUp: DoMouseUp(event); break;
    case keyDown:
    case keyUp:
    case autoKey: DoKeyEvent(event); break;
    case updateEvt: DoUpdate(event); break;
    case diskEvt: DoDiskEvent(event); break;
    case activateEvt:
        // Activation and deactivation share one event kind; only this flag tells them apart.
        if (event->modifiers & activeFlag) DoActivate(event);
        else DoDeactivate(event);
        break;
    case osEvt:
        switch (event->message >> kOSEventMessageShift) {
        // A mouse move counts as idle time; the cursor itself is set again at the start of the
        // next ProcessEvent.
        case mouseMovedMessage: DoIdle(event); break;
        case suspendResumeMessage:
            if (event->message & resumeFlag) DoResume(event);
            else DoSuspend(event);
            break;
        default: break;
        }
        break;
    case kHighLevelEvent: DoHighLevelEvent(event); break;
    default: DoOtherEvent(event); break;
    }
}

void CSwitchboard::DoMouseDown(EventRecord* event) {
    gDesktop->DispatchCursor(event->where, fMouseRgn);
    gDesktop->DispatchClick(event);
    // Stored after the dispatch, so while the click is handled gLastMouseDown still holds the
    // previous one, and the two can be compared.
    gLastMouseDown = *event;
}

void CSwitchboard::DoMouseUp(EventRecord* event) {
    // The mouse-up goes to the view that was hit, even if the mouse has since moved off it;
    // without such a view it is only recorded.
    if (gLastViewHit) gLastViewHit->DoMouseUp(event);
    gLastMouseUp = *event;
}

// Only a first key-down is tried as a menu key. Key-ups and repeats leave early, so holding a
// Command key down does not repeat its menu command.
void CSwitchboard::DoKeyEvent(EventRecord* event) {
    if (event->what == keyUp) {
        gGopher->DoKeyUp(CharOf(event), KeyCodeOf(event), event);
        return;
    }
    if (event->what == autoKey) {
        gGopher->DoAutoKey(CharOf(event), KeyCodeOf(event), event);
        return;
    }
    RewriteCommandPlus(event);
    // Menus are brought up to date first because MenuEvent passes over disabled items; with stale
    // menus a key could choose the wrong thing or nothing.
    gBartender->UpdateAllMenus();
    MenuResult choice = MenuEvent(event);
    // The high word is the menu and the low word the item: 0x00800003 is item 3 of menu 128. Menu
    // 0 means that no item has this key, and the gopher gets it as typing.
    short menuID = short(choice >> 16);
    if (menuID == 0) {
        gGopher->DoKeyDown(CharOf(event), KeyCodeOf(event), event);
        return;
    }
    gGopher->DoCommand(gBartender->FindCmdNumber(menuID, short(choice & 0xFFFF)));
    // MenuEvent leaves the menu's title highlighted; this clears it once the command is done.
    HiliteMenu(0);
}

void CSwitchboard::DoDiskEvent(EventRecord*) {}

void CSwitchboard::DoUpdate(EventRecord* event) {
    if (CWindow* window = FrameworkWindowOf(event)) window->Update();
}

void CSwitchboard::DoActivate(EventRecord* event) {
    // The system activates the front window when the program comes back;
    // the application's Resume reactivates its windows itself.
    if (gInBackground) {
        gApplication->Resume();
        return;
    }
    if (CWindow* window = FrameworkWindowOf(event)) window->Activate();
}

void CSwitchboard::DoDeactivate(EventRecord* event) {
    // When a system window has taken the front, the application as a whole is suspended, and no
    // single window is deactivated here.
    if (SystemWindowInFront()) {
        gApplication->Suspend();
        return;
    }
    if (CWindow* window = FrameworkWindowOf(event)) window->Deactivate();
}

void CSwitchboard::DoSuspend(EventRecord*) { gApplication->Suspend(); }

void CSwitchboard::DoResume(EventRecord*) { gApplication->Resume(); }

void CSwitchboard::DoOtherEvent(EventRecord*) {}

void CSwitchboard::DoIdle(EventRecord* event) {
    LPeriodical::DevoteTimeToIdlers(*event);
    gApplication->Idle(event);
}

// A failure is the event's answer to its sender, already in its reply;
// nothing is left for the loop to show.
void CSwitchboard::DoHighLevelEvent(EventRecord* event) {
    // Without Apple events InitAppleEvents installed no handlers, so the event is dropped.
    if (!gSystem.hasAppleEvents) return;
    AEProcessAppleEvent(event);
}

bool CSwitchboard::AppleEventIdle(EventRecord* event, long* sleep, RgnHandle* mouseRgn) {
    // The dispatch runs inside the handler of the Apple event still being answered, so whatever it
    // reaches must bear being entered again. The Apple Event Manager has done the waiting, so the
    // null branch only repeats ProcessEvent's cursor work and idle time; repeaters are not run.
    if (event->what != nullEvent) {
        DispatchEvent(event);
    } else {
        gDesktop->Prepare();
        gDesktop->DispatchCursor(event->where, fMouseRgn);
        DoIdle(event);
    }
    *sleep = gSleepTime;
    *mouseRgn = fMouseRgn;
    // True ends the wait for the user.
    return AbortInQueue();
}

// The callback carries no object, so the switchboard is found through gApplication, which must
// exist while an Apple event may wait.
Boolean sAppleEventIdleProc(EventRecord* event, long* sleep, RgnHandle* mouseRgn) {
    return gApplication->GetSwitchboard()->AppleEventIdle(event, sleep, mouseRgn);
}
