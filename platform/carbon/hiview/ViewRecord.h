// The view side of the record behind ControlRef, and what the view calls of
// this module share. Not for the system's own code.
#pragma once

#include "base/MacTypes.h"
#include "carbon/hiview/HIView.h"

#include <string>
#include <vector>

struct OpaqueHIObjectClassRef;

// One piece of control data answered by the view system itself. A CF object
// among the bytes (a string, a tab's name) is retained while it is stored.
struct HIViewDatum {
    ControlPartCode part;
    ResType tag;
    std::vector<UInt8> bytes;
    CFTypeRef retained = nullptr;
};

// Dialog item records are copied while a dialog is read; they hold no view
// state then, so the retained references below are never shared.
struct HIViewFields {
    // Made by HIObjectCreate, or a window's root or content view.
    bool isView = false;
    // The dispose and destruct events are under way.
    bool dying = false;
    OpaqueHIObjectClassRef* objectClass = nullptr;
    // Per class from the system view down: each handler and its instance.
    std::vector<EventHandlerRef> classHandlers;
    std::vector<void*> instances;
    // The window whose root this view is.
    WindowRef rootOf = nullptr;
    ControlRef superview = nullptr;
    std::vector<ControlRef> subviews; // frontmost first
    CGRect frame{};
    CGPoint boundsOrigin{};
    bool visible = false;
    bool enabled = true;
    bool active = true;
    bool dragTracking = false;
    ControlID id{};
    UInt32 command = 0;
    ControlKind kind{kControlKindSignatureApple, kControlKindHIView};
    UInt32 features = 0;
    CFStringRef title = nullptr;
    std::vector<HIViewDatum> data;
    MenuRef popupMenu = nullptr;
    HMControlContentUPP helpCallback = nullptr;
    HMHelpContentRec help{};
};

namespace carbon_internal {

// Whether the control is a view of the tree (not a dialog item or a classic
// scroll bar).
bool IsView(ControlRef control);
// A new view record, retain count 1, not in any tree; visible as asked.
ControlRef NewViewRecord(bool visible);
// The view's kind as its own, for the standard views.
void SetViewKind(ControlRef view, ControlKind kind);
// The window of the view's tree; null out of a tree.
WindowRef ViewWindow(ControlRef view);
// The view's bounds in the window's root coordinates, and the part of them
// that its superviews leave visible (empty when one is hidden).
CGRect ViewRectInRoot(ControlRef view);
CGRect VisibleRectInRoot(ControlRef view);
// The tracking a view's handlers leave to the system: the part stays hilited
// while the button is down and counts when the button comes up over it
// (headless: where the presenter's drag ends, else where the mouse is).
ControlPartCode TrackViewByDefault(ControlRef view, ControlPartCode part, ControlActionUPP action);
// Sends the view one of its control events, without travelling further.
OSStatus SendViewEvent(ControlRef view, EventRef event);
// The window's root view when it has one.
ControlRef ExistingRoot(WindowRef window);
// The end of a view: out of its tree, its subviews released, the dispose and
// destruct events sent, its handlers and target gone, the record freed.
void DestroyView(ControlRef view);
// The view no longer counts as an instance of its classes.
void ForgetObjectClass(ControlRef view);
// Drops the control's event target (EventTargets.cpp) and what refers to it.
void ForgetControlTarget(ControlRef control);
// Tracking regions that notify this target notify nobody from now on.
void ForgetTrackingTarget(EventTargetRef target);
// Tells the tracking regions' targets that the mouse came or went.
void TrackMouseRegions();

// Called by the window model: the window goes, with its views and regions.
void ForgetWindowViews(WindowRef window);
// Called at EventAvail and each pass of the event loop: compositing windows
// redraw what needs it, tracking regions hear the mouse.
void RunViewPass();
// For the event loop, as it takes an event from the queue: a click in a
// compositing window's view or a key for its focused view goes to the view;
// answers whether the record is still the program's to read.
bool PassViewEvent(const EventRecord& record);
// A view's own answer to a raw key down or repeat that its handlers passed
// on: the key's Unicode text ('kuni') goes to the view as a text input event
// carrying the raw key.
OSStatus ViewStandardKeyHandler(ControlRef view, EventRef rawKey);
// The keyboard's own moves of the focus (Tab, Shift-Tab): among every view
// that can take it, the push buttons, check boxes, radio buttons, pop-ups
// and tabs included; the program's moves (AdvanceKeyboardFocus) keep to the
// views that take typing. noErr when the focus moved.
OSErr MoveKeyboardFocusByKey(WindowRef window, bool forward);
// Whether the view holds the focus only for the keyboard (a button reached
// with Tab): the system draws its ring, Space presses it, a click elsewhere
// takes the focus away.
bool HasKeyboardOnlyFocus(ControlRef view);
// The ring around a view that holds the focus for the keyboard only is drawn
// by the system over the window's views; the area it covers is redrawn when
// the focus comes or goes.
void InvalidateKeyboardFocusRing(ControlRef view);
// The view side of HIViewSimulateClick: the part flashes, then the hit.
OSStatus SimulateViewClick(ControlRef view, ControlPartCode part, UInt32 modifiers, ControlPartCode* outPart);
// The view side of the classic calls, for views.
void HiliteView(ControlRef view, ControlPartCode part);
OSStatus SetViewTitle(ControlRef view, CFStringRef title);
void SetViewVisible(ControlRef view, bool visible);
OSErr SetViewActive(ControlRef view, bool active);
void DrawView(ControlRef view);

} // namespace carbon_internal
