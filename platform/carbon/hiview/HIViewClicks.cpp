// Clicks and keys for views, and the event loop's routing of them in
// compositing windows.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/events/EventDispatcher.h"
#include "carbon/events/EventQueue.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"
#include "carbon/windows/Drawers.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowRecord.h"
#include "carbon/windows/WindowOrder.h"

#include <vector>

namespace {

using carbon_internal::IsView;

constexpr UInt8 kTabChar = 9;

// Screen position of the content area's top left corner, which callers add or subtract to pass
// between global and window coordinates. With content at h 100, v 50, a global click at h 130, v
// 70 is local h 30, v 20.
Point ContentOrigin(WindowRef window) {
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    return Point{content.top, content.left};
}

// Builds the mouse-down event that is shown to a superview, giving the location twice, in global
// and in window coordinates. The caller owns the event and must release it.
EventRef NewMouseDown(WindowRef window, Point local, EventModifiers modifiers) {
    Point origin = ContentOrigin(window);
    HIPoint global = CGPointMake(local.h + origin.h, local.v + origin.v);
    UInt32 keyModifiers = modifiers;
    UInt16 button = 1;
    // A Point lists the vertical coordinate first, so y goes before x here.
    UInt32 clicks = carbon_internal::ClickCountAt(Point{short(global.y), short(global.x)});
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof global, &global);
    HIPoint inWindow = CGPointMake(local.h, local.v);
    SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof keyModifiers, &keyModifiers);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof clicks, &clicks);
    return event;
}

// Whether a view above the clicked one takes the click for itself.
bool Intercepted(ControlRef view, EventRef mouse) {
    // Only the immediate superview is asked. A view without one, such as a root, can't have its
    // click intercepted.
    ControlRef parent = view->hi.superview;
    if (!parent) return false;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlInterceptSubviewClick, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamEventRef, typeEventRef, sizeof mouse, &mouse);
    OSStatus status = SendEventToEventTarget(event, GetControlEventTarget(parent));
    ReleaseEvent(event);
    // Only noErr claims the click; eventNotHandledErr or any other error lets it go on to the
    // view.
    return status == noErr;
}

// The view's own tracking, or the system view's for a view of a class;
// eventNotHandledErr leaves it to the default.
OSStatus Track(ControlRef view, HIPoint where, EventModifiers modifiers, ControlActionUPP action,
               ControlPartCode* part) {
    // The parameter is declared as typeUInt32 while EventModifiers is narrower, so the value is
    // widened into a variable whose size matches the type.
    UInt32 keyModifiers = modifiers;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlTrack, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof keyModifiers, &keyModifiers);
    // The pressed part goes in and the part where tracking ended comes back out of the same
    // parameter. A handler that returns noErr without setting it therefore reports the pressed
    // part.
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof *part, part);
    if (action) SetEventParameter(event, kEventParamControlAction, typeControlActionUPP, sizeof action, &action);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    if (status == noErr)
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof *part, nullptr, part);
    ReleaseEvent(event);
    return status;
}

// Highlights the part, calls the action once, then compares the part under the release point with
// the pressed one. It returns the part if both agree and kControlNoPart otherwise, so a press
// dragged off the part makes no hit.
ControlPartCode TrackByDefault(ControlRef view, WindowRef window, ControlPartCode part, ControlActionUPP action) {
    carbon_internal::HiliteView(view, part);
    // kControlOwnAction is a marker value and not the address of a function, so it must not be
    // called.
    if (action && action != kControlOwnAction) action(view, part);
    Point end;
    // The release point comes from a recorded drag end if there is one, else from where the mouse
    // is now; both are taken as global coordinates.
    if (!carbon_internal::TakeDragEnd(&end)) GetGlobalMouse(&end);
    Point origin = ContentOrigin(window);
    HIPoint release = CGPointMake(end.h - origin.h, end.v - origin.v);
    // A null source view stands for root coordinates, which is why the content origin is
    // subtracted first.
    HIViewConvertPoint(&release, nullptr, view);
    ControlPartCode there = kControlNoPart;
    HIViewGetPartHit(view, &release, &there);
    carbon_internal::HiliteView(view, kControlNoPart);
    return there == part ? part : ControlPartCode(kControlNoPart);
}

// The hit; a hit its handlers leave sends the view's command.
void SendHit(ControlRef view, ControlPartCode part, EventModifiers modifiers) {
    UInt32 keyModifiers = modifiers;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof keyModifiers, &keyModifiers);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
    // The command is sent only if no handler answered the hit. A handler that returns noErr, or an
    // error of its own, thus keeps the command from going out, and a command of 0 means the view
    // has none.
    if (status != eventNotHandledErr || view->hi.command == 0) return;
    HICommandExtended command{};
    // This attribute tells the receiver that the control member of the source union is the one
    // filled in.
    command.attributes = kHICommandFromControl;
    command.commandID = view->hi.command;
    command.source.control = view;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, GetControlEventTarget(view));
    ReleaseEvent(event);
}

// Checked for real and simulated clicks alike, so a key can't press a view that the mouse
// couldn't.
bool TakesClicks(ControlRef view) {
    return HIViewIsVisible(view) && HIViewIsEnabled(view, nullptr) && HIViewIsActive(view, nullptr);
}

UniChar UnicodeOf(UInt8 macRoman) {
    // MacRoman and Unicode agree below 0x80, so only the upper half needs converting; 0x8E, for
    // example, becomes U+00E9.
    if (macRoman < 0x80) return macRoman;
    CFStringRef text = CFStringCreateWithBytes(nullptr, &macRoman, 1, kCFStringEncodingMacRoman, false);
    // Falls back to the byte's own value if the conversion fails or yields anything but one UTF-16
    // unit.
    UniChar c = text && CFStringGetLength(text) == 1 ? CFStringGetCharacterAtIndex(text, 0) : UniChar(macRoman);
    if (text) CFRelease(text);
    return c;
}

bool IsSheet(WindowRef window) {
    return window->windowClass == kSheetWindowClass || window->windowClass == kSheetAlertWindowClass;
}

// A shown sheet covers its window, which takes no clicks meanwhile.
bool HasSheetShown(WindowRef window) {
    for (WindowRef w : carbon_internal::WindowOrder()) {
        WindowRef parent = nullptr;
        // Hidden sheets are skipped, so a window takes clicks again as soon as its sheet is no
        // longer visible.
        if (w->visible && IsSheet(w) && GetSheetWindowParent(w, &parent) == noErr && parent == window) return true;
    }
    return false;
}

// An open drawer and a shown sheet are never the active window themselves,
// but take clicks while their window is.
bool TakesClicksInContent(WindowRef window) {
    // An active window is decided here, by its sheets alone; the sheet and drawer cases below are
    // reached only for windows that are not active.
    if (IsWindowActive(window)) return !HasSheetShown(window);
    if (IsSheet(window)) {
        WindowRef parent = nullptr;
        return GetSheetWindowParent(window, &parent) == noErr && parent && IsWindowActive(parent);
    }
    WindowRef parent = GetDrawerParent(window);
    // Only a fully open drawer counts; one still opening or closing takes no clicks.
    return parent && IsWindowActive(parent) && GetDrawerState(window) == kWindowDrawerOpen;
}

// Returns true to leave the event to the caller and false once a view has been given the click.
// Clicks outside the content, in windows that don't composite, or in windows that can't take
// clicks now are left alone.
bool PassClick(const EventRecord& record) {
    WindowRef window = nullptr;
    if (FindWindow(record.where, &window) != inContent || !carbon_internal::IsCompositing(window)) return true;
    WindowViews* views = carbon_internal::FindWindowViews(window);
    if (!views || !views->root || !TakesClicksInContent(window)) return true;
    Point origin = ContentOrigin(window);
    Point local{SInt16(record.where.v - origin.v), SInt16(record.where.h - origin.h)};
    ControlRef hit = FindControlUnderMouse(local, window, nullptr);
    // A button reached with Tab keeps the focus only until the mouse is used
    // elsewhere.
    if (views->focus && views->focus != hit && carbon_internal::HasKeyboardOnlyFocus(views->focus))
        ClearKeyboardFocus(window);
    // A click on the bare root or content view hits no control, so it is passed on, but only after
    // the focus was dropped above.
    if (!hit || hit == views->root || hit == views->content) return true;
    HandleControlClick(hit, local, record.modifiers, nullptr);
    // The click counts as taken whatever HandleControlClick returned, so a click on a disabled
    // view does not reach the program as a click on the window.
    return false;
}

// The part a key presses: the one under the middle of the view, or of the
// right half where a title stands on the left (pop-up buttons).
ControlPartCode PartToPress(ControlRef view) {
    HIRect bounds = CGRectZero;
    HIViewGetBounds(view, &bounds);
    // In a view 100 wide whose bounds start at 0, the points tried are x 50 and then x 80, both at
    // half the height. The first that lies in a part wins.
    for (CGFloat across : {0.5, 0.8}) {
        HIPoint at =
            CGPointMake(bounds.origin.x + bounds.size.width * across, bounds.origin.y + bounds.size.height / 2);
        ControlPartCode part = kControlNoPart;
        HIViewGetPartHit(view, &at, &part);
        if (part != kControlNoPart) return part;
    }
    return kControlNoPart;
}

// A view focused for the keyboard alone answers the keys a desktop's
// buttons answer: Space presses it; Return and Enter press a push button;
// the arrows move between tabs.
bool PressByKey(ControlRef view, UInt8 c) {
    constexpr UInt8 kSpace = ' ', kReturn = 0x0D, kEnter = 0x03, kLeft = 0x1C, kRight = 0x1D;
    ControlKind kind{};
    GetControlKind(view, &kind);
    bool apple = kind.signature == kControlKindSignatureApple;
    if (apple && kind.kind == kControlKindTabs) {
        if (c != kLeft && c != kRight) return false;
        // Tab values count from 1. With 3 tabs and the value at 3, the right arrow gives 4, which
        // is out of range, so nothing is clicked; the key still counts as used and the selection
        // does not wrap round.
        SInt32 tab = GetControl32BitValue(view) + (c == kRight ? 1 : -1);
        if (tab >= 1 && tab <= GetControl32BitMaximum(view))
            carbon_internal::SimulateViewClick(view, ControlPartCode(tab), 0, nullptr);
        return true;
    }
    bool toggles = apple && (kind.kind == kControlKindCheckBox || kind.kind == kControlKindRadioButton ||
                             kind.kind == kControlKindPopupButton);
    // Space passes this test for every view that gets here. Return and Enter pass only if the view
    // is not a check box, radio button or pop-up button; a view with another signature than
    // Apple's is treated like a push button.
    if (c != kSpace && (toggles || (c != kReturn && c != kEnter))) return false;
    ControlPartCode part = PartToPress(view);
    // Reporting the key as unused lets PassKey go on to its Tab check.
    if (part == kControlNoPart) return false;
    carbon_internal::SimulateViewClick(view, part, 0, nullptr);
    return true;
}

bool PassKey(const EventRecord& record) {
    // Command combinations are left to the caller before any view sees them.
    if (record.modifiers & cmdKey) return true;
    WindowRef window = FrontNonFloatingWindow();
    WindowViews* views = window && carbon_internal::IsCompositing(window) ? carbon_internal::FindWindowViews(window)
                                                                           : nullptr;
    if (!views || !views->root) return true;
    // The message holds the character in its low byte and the key code in the next one: 0x3009
    // gives character 9, a Tab, and key code 0x30.
    UInt8 c = UInt8(record.message & charCodeMask);
    SInt16 keyCode = SInt16((record.message & keyCodeMask) >> 8);
    // The order matters: the focused view's handlers come first, so a view that uses Tab or Space
    // itself keeps it. Only then come the keyboard presses, and last the move to another view. The
    // focus is read anew at each step because a handler may have changed it.
    if (views->focus && HandleControlKey(views->focus, keyCode, c, record.modifiers) != kControlNoPart) return false;
    if (views->focus && carbon_internal::HasKeyboardOnlyFocus(views->focus) && PressByKey(views->focus, c))
        return false;
    if (c != kTabChar) return true;
    // Shift reverses the direction. A successful move uses up the key, hence false; if the focus
    // can't move, the Tab is passed on.
    return carbon_internal::MoveKeyboardFocusByKey(window, !(record.modifiers & shiftKey)) != noErr;
}

} // namespace

namespace carbon_internal {

// Default tracking for callers that have only the view. It needs a window to convert coordinates
// and a real part to highlight, and answers kControlNoPart if either is missing.
ControlPartCode TrackViewByDefault(ControlRef view, ControlPartCode part, ControlActionUPP action) {
    WindowRef window = ViewWindow(view);
    if (!window || part == kControlNoPart) return kControlNoPart;
    return TrackByDefault(view, window, part, action);
}

// True means the caller should go on handling the event. Repeated keys are routed like first
// presses; kinds other than mouse down and key down are passed on untouched.
bool PassViewEvent(const EventRecord& record) {
    if (record.what == mouseDown) return PassClick(record);
    if (record.what == keyDown || record.what == autoKey) return PassKey(record);
    return true;
}

// Turns a raw key press or repeat into a text input event for the same view and returns that
// event's status, so an unhandled text event leaves the key unhandled too.
OSStatus ViewStandardKeyHandler(ControlRef view, EventRef rawKey) {
    UInt32 kind = GetEventKind(rawKey);
    if (kind != kEventRawKeyDown && kind != kEventRawKeyRepeat) return eventNotHandledErr;
    // The text as the key's handlers left it: one of them may have put
    // another character in place of the typed one.
    ByteCount size = 0;
    std::vector<UniChar> text;
    // The first call passes no buffer and asks only for the size in bytes; the second fetches the
    // text. 2 bytes make one UniChar. If the key carries no text, the event goes out with empty
    // text.
    if (GetEventParameter(rawKey, kEventParamKeyUnicodes, typeUnicodeText, nullptr, 0, &size, nullptr) == noErr) {
        text.resize(size / sizeof(UniChar));
        GetEventParameter(rawKey, kEventParamKeyUnicodes, typeUnicodeText, nullptr, text.size() * sizeof(UniChar),
                          nullptr, text.data());
    }
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, text.size() * sizeof(UniChar),
                      text.data());
    // The raw key travels along so that a text handler can still read the key code and modifiers.
    SetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof rawKey, &rawKey);
    OSStatus status = SendViewEvent(view, event);
    ReleaseEvent(event);
    return status;
}

OSStatus SimulateViewClick(ControlRef view, ControlPartCode part, UInt32 modifiers, ControlPartCode* outPart) {
    // Set before anything can return early. A click that isn't made still returns noErr, so
    // outPart is the only sign of whether the part was hit.
    if (outPart) *outPart = kControlNoPart;
    if (!TakesClicks(view)) return noErr;
    // The view hears first that the press comes from elsewhere than the
    // mouse (a key), then the part flashes and is hit.
    EventRef simulate = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlSimulateHit, GetCurrentEventTime(), 0, &simulate);
    SetEventParameter(simulate, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(simulate, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    WindowRef window = carbon_internal::ViewWindow(view);
    // The reference keeps the view alive while handlers run, so that its window can still be asked
    // for afterwards.
    CFRetain(view);
    SendEventToEventTarget(simulate, GetControlEventTarget(view));
    ReleaseEvent(simulate);
    // What the press did may have taken the view away (a dialog ended).
    bool gone = carbon_internal::ViewWindow(view) != window;
    CFRelease(view);
    if (gone) return noErr;
    HiliteView(view, part);
    HiliteView(view, kControlNoPart);
    // The hit takes the same path as one from the mouse, including the view's command, but no
    // tracking is done.
    SendHit(view, part, EventModifiers(modifiers));
    if (outPart) *outPart = part;
    return noErr;
}

} // namespace carbon_internal

ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction) {
    if (!IsView(inControl)) return TrackControl(inControl, inWhere, inAction);
    WindowRef window = carbon_internal::ViewWindow(inControl);
    if (!window || !TakesClicks(inControl)) return kControlNoPart;
    EventRef mouse = NewMouseDown(window, inWhere, inModifiers);
    // What intercepts the click may take the view out of its window (rows
    // dragged to the trash); such a view is let go and takes no click.
    CFRetain(inControl);
    bool intercepted = Intercepted(inControl, mouse);
    ReleaseEvent(mouse);
    bool gone = carbon_internal::ViewWindow(inControl) != window;
    CFRelease(inControl);
    if (intercepted || gone) return kControlNoPart;
    HIPoint where = CGPointMake(inWhere.h, inWhere.v);
    HIViewConvertPoint(&where, nullptr, inControl);
    ControlPartCode part = kControlNoPart;
    HIViewGetPartHit(inControl, &where, &part);
    if (part == kControlNoPart) return kControlNoPart;
    // The focus moves before tracking starts, so the tracking and hit handlers already find it on
    // this view.
    if (inControl->hi.features & kControlGetsFocusOnClick) SetKeyboardFocus(window, inControl, part);
    // Track writes to its argument, so it gets a copy and the pressed part stays intact for the
    // default tracking.
    ControlPartCode tracked = part;
    if (Track(inControl, where, inModifiers, inAction, &tracked) == eventNotHandledErr)
        tracked = TrackByDefault(inControl, window, part, inAction);
    // A press released outside its part ends with kControlNoPart, so neither hit nor command is
    // sent.
    if (tracked != kControlNoPart) SendHit(inControl, tracked, inModifiers);
    return tracked;
}

ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode, EventModifiers inModifiers) {
    if (!IsView(inControl)) return kControlNoPart;
    UInt8 c = UInt8(inCharCode);
    UInt32 keyCode = UInt32(inKeyCode), modifiers = inModifiers;
    UniChar text = UnicodeOf(c);
    EventRef key = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, GetCurrentEventTime(), 0, &key);
    SetEventParameter(key, kEventParamKeyMacCharCodes, typeChar, 1, &c);
    SetEventParameter(key, kEventParamKeyUnicodes, typeUnicodeText, sizeof text, &text);
    SetEventParameter(key, kEventParamKeyCode, typeUInt32, sizeof keyCode, &keyCode);
    SetEventParameter(key, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    OSStatus status = carbon_internal::SendViewEvent(inControl, key);
    ReleaseEvent(key);
    // Only noErr counts as handled; any other status is reported as no part, and PassKey then
    // tries its own uses of the key.
    if (status != noErr) return kControlNoPart;
    WindowRef window = carbon_internal::ViewWindow(inControl);
    WindowViews* views = window ? carbon_internal::FindWindowViews(window) : nullptr;
    // A handled key must not return kControlNoPart, which callers read as unhandled. The focused
    // part is returned if this view has one, else 1 stands in for it.
    return views && views->focus == inControl && views->focusPart != kControlNoPart ? views->focusPart
                                                                                    : ControlPartCode(1);
}
