// The window order, the active window and the windows' own attributes.
#include "carbon/events/EventQueue.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/windows/WindowRecord.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <map>

namespace {

// A window is in this list exactly while its inOrder flag is set, so whatever inserts or removes
// one must change both.
std::vector<WindowRef> gOrder; // front first
// Null while no window in the order can be active.
WindowRef gActive = nullptr;
// Lets an event find its window by number; the destructor removes the entry, so a number outliving
// its window finds nothing.
std::map<UInt32, WindowRef> gNumbers;
// Starts at 1 because a number of 0 means that a window has none yet.
UInt32 gNextNumber = 1;
void (*gListObserver)() = nullptr;

bool IsFloating(WindowClass c) {
    return c == kFloatingWindowClass || c == kUtilityWindowClass || c == kHelpWindowClass ||
           c == kToolbarWindowClass || c == kOverlayWindowClass;
}

bool IsSheetClass(WindowClass c) { return c == kSheetWindowClass || c == kSheetAlertWindowClass; }

// Sheets and drawers belong to their parent, which stays the active window
// while they are up; floating windows are never the active one.
bool CanBeActive(WindowRef w) {
    return w->visible && !IsFloating(w->windowClass) && !IsSheetClass(w->windowClass) &&
           w->windowClass != kDrawerWindowClass && !(w->attributes & kWindowNoActivatesAttribute);
}

// The message is the window's number, not its pointer. Activation and deactivation share one event
// kind and differ only in activeFlag, which is therefore set or cleared explicitly.
void PostActivate(WindowRef w, bool active) {
    EventModifiers modifiers = carbon_internal::CurrentModifiers();
    modifiers = EventModifiers(active ? (modifiers | activeFlag) : (modifiers & ~activeFlag));
    Point mouse;
    GetGlobalMouse(&mouse);
    carbon_internal::PostEventRecord(EventRecord{activateEvt, GetWindowEventMessage(w), 0, mouse, modifiers});
}

// Does nothing to the list when the window is not in it, which the destructor relies on for
// detached sheets.
void Unlink(WindowRef w) {
    std::erase(gOrder, w);
    w->inOrder = false;
}

// Answers gOrder.size() for a window that is not in the order.
size_t IndexOf(WindowRef w) {
    return size_t(std::find(gOrder.begin(), gOrder.end(), w) - gOrder.begin());
}

} // namespace

namespace carbon_internal {

// Makes the frontmost window that passes CanBeActive the active one. With the order palette,
// sheet, document, all visible, the first two are passed over and the document is chosen. Call it
// after the order or a window's visibility has changed, not halfway through.
void UpdateActivation() {
    WindowRef next = nullptr;
    for (WindowRef w : gOrder)
        if (CanBeActive(w)) {
            next = w;
            break;
        }
    // No events are posted when the active window stays the same, so callers need not check first.
    if (next == gActive) return;
    // The old window's deactivation is queued before the new one's activation.
    if (gActive) {
        gActive->hilited = false;
        PostActivate(gActive, false);
    }
    gActive = next;
    if (next) {
        next->hilited = true;
        PostActivate(next, true);
    }
}

const std::vector<WindowRef>& WindowOrder() { return gOrder; }

bool IsFloatingClass(WindowClass windowClass) { return IsFloating(windowClass); }

void AttachSheet(WindowRef sheet, WindowRef parent) {
    // The parent must have a place in the order, since the sheet's place is derived from it. A
    // window cannot be its own sheet: it would be unlinked before its position is looked up.
    if (!parent || !parent->inOrder || sheet == parent) return;
    // Taken out first, so that it is not listed twice and the parent's index is found in the final
    // list.
    if (sheet->inOrder) Unlink(sheet);
    if (!sheet->modelWindow) sheet->windowClass = sheet->dialog ? kSheetAlertWindowClass : kSheetWindowClass;
    short width = short(sheet->bounds.right - sheet->bounds.left);
    short height = short(sheet->bounds.bottom - sheet->bounds.top);
    // A sheet without a usable size gets a default one.
    if (width <= 0 || height <= 0) {
        width = 420;
        height = 140;
    }
    // Centred on the parent, with the tops aligned: a parent from 100 to 700 and a width of 420
    // give left 190 and right 610.
    short left = short((parent->bounds.left + parent->bounds.right - width) / 2);
    sheet->bounds = Rect{parent->bounds.top, left, short(parent->bounds.top + height), short(left + width)};
    // Inserting at the parent's own index puts the sheet directly in front of it.
    gOrder.insert(gOrder.begin() + std::ptrdiff_t(IndexOf(parent)), sheet);
    sheet->inOrder = true;
}

// Windows made by CreateNewWindow have modelWindow set and keep their place in the order.
void DetachSheet(WindowRef sheet) {
    if (sheet->inOrder && !sheet->modelWindow) Unlink(sheet);
}

void SetWindowListObserver(void (*observer)()) { gListObserver = observer; }

void NoteWindowListChanged() {
    if (gListObserver) gListObserver();
}

} // namespace carbon_internal

OpaqueWindowPtr::~OpaqueWindowPtr() {
    // Told first, while the title, port and number still exist.
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->WindowDisposed(this);
    carbon_internal::ForgetWindowViews(this);
    // Must come before UpdateActivation, which could otherwise choose this window again.
    Unlink(this);
    if (gActive == this) {
        // Cleared first, so that no deactivation is posted for a window that is going away.
        gActive = nullptr;
        carbon_internal::UpdateActivation();
    }
    // Queued events name the window by number, so those still waiting are dropped along with the
    // number.
    if (number) {
        carbon_internal::RemoveQueuedEvents(updateEvt, number);
        carbon_internal::RemoveQueuedEvents(activateEvt, number);
        gNumbers.erase(number);
    }
    if (title) CFRelease(title);
    if (port) quickdraw::DisposePort(port);
    if (updateRgn) DisposeRgn(updateRgn);
    if (savedVis) DisposeRgn(savedVis);
    // Reported last, when the order no longer holds the window.
    if (modelWindow) carbon_internal::NoteWindowListChanged();
}

// Adds the new window at the back of the order. On failure outWindow is left unwritten.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow) {
    if (!contentBounds || !outWindow) return paramErr;
    short width = short(contentBounds->right - contentBounds->left);
    short height = short(contentBounds->bottom - contentBounds->top);
    if (width <= 0 || height <= 0) return paramErr;
    // The port has its own origin at 0, 0: bounds of top 50, left 100, bottom 350, right 500 give
    // a port 300 high and 400 wide.
    CGrafPtr port = quickdraw::NewWindowPort(Rect{0, 0, height, width});
    if (!port) return memFullErr;
    auto* w = new OpaqueWindowPtr;
    w->windowClass = windowClass;
    w->attributes = attributes;
    w->isSheet = IsSheetClass(windowClass);
    w->modelWindow = true;
    w->bounds = *contentBounds;
    w->port = port;
    w->updateRgn = NewRgn();
    w->target.standardHandler = (attributes & kWindowStandardHandlerAttribute) != 0;
    // Called for its side effect: it gives the window its number and enters it in gNumbers.
    GetWindowEventMessage(w);
    gOrder.push_back(w);
    w->inOrder = true;
    *outWindow = w;
    carbon_internal::NoteWindowListChanged();
    return noErr;
}

void DisposeWindow(WindowRef window) {
    // A window that belongs to a dialog is left alone here.
    if (!IsValidWindowPtr(window) || window->dialog) return;
    delete window;
}

Boolean IsValidWindowPtr(WindowRef window) {
    // The number covers windows outside the order, such as a detached sheet that has been given
    // one.
    return window && (window->inOrder || (window->number && gNumbers.count(window->number)));
}

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass) {
    if (!window || !outClass) return errInvalidWindowRef;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes) {
    if (!window || !outAttributes) return errInvalidWindowRef;
    *outAttributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese) {
    if (!window) return errInvalidWindowRef;
    // A bit cannot be both set and cleared in one call.
    if (setThese & clearThese) return paramErr;
    window->attributes = (window->attributes | setThese) & ~clearThese;
    carbon_internal::NoteWindowListChanged();
    return noErr;
}

SInt16 GetWindowKind(WindowRef window) { return window ? window->kind : 0; }

void SetWindowKind(WindowRef window, SInt16 kind) {
    if (window) window->kind = kind;
}

SRefCon GetWRefCon(WindowRef window) { return window ? window->refCon : 0; }

void SetWRefCon(WindowRef window, SRefCon data) {
    if (window) window->refCon = data;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
    if (!window) return errInvalidWindowRef;
    if (!title) return paramErr;
    // Copied before the old title is released, so a window's current title may be passed back in.
    // The window owns the copy until the next title or its destruction.
    CFStringRef copy = CFStringCreateCopy(nullptr, title);
    if (window->title) CFRelease(window->title);
    window->title = copy;
    carbon_internal::NoteWindowListChanged();
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->WindowRetitled(window);
    return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
    if (!window) return errInvalidWindowRef;
    if (!outTitle) return paramErr;
    *outTitle = window->title ? CFStringCreateCopy(nullptr, window->title) : CFSTR("");
    // The constant string is retained so that the caller releases the result the same way in both
    // cases.
    if (!window->title) CFRetain(*outTitle);
    return noErr;
}

OSStatus SetWindowModified(WindowRef window, Boolean modified) {
    if (!window) return errInvalidWindowRef;
    window->modified = modified;
    return noErr;
}

Boolean IsWindowModified(WindowRef window) { return window && window->modified; }

// Counts floating windows, sheets and drawers too, so the answer can differ from the active
// window.
WindowRef FrontWindow() {
    for (WindowRef w : gOrder)
        if (w->visible) return w;
    return nullptr;
}

// Passes over floating windows only; a visible sheet can still be the answer.
WindowRef FrontNonFloatingWindow() {
    for (WindowRef w : gOrder)
        if (w->visible && !IsFloating(w->windowClass)) return w;
    return nullptr;
}

WindowRef GetWindowList() { return gOrder.empty() ? nullptr : gOrder.front(); }

WindowRef GetNextWindow(WindowRef window) {
    size_t i = IndexOf(window);
    // Null for the last window, and also for one not in the order, whose index is already the
    // list's size.
    return i + 1 < gOrder.size() ? gOrder[i + 1] : nullptr;
}

void BringToFront(WindowRef window) {
    if (!window || !window->inOrder) return;
    Unlink(window);
    gOrder.insert(gOrder.begin(), window);
    window->inOrder = true;
    // Runs only once the window is back in the list; in between, an active window would seem to
    // have gone and be deactivated.
    carbon_internal::UpdateActivation();
    carbon_internal::NoteWindowListChanged();
}

// A null behindWindow sends the window to the very back.
void SendBehind(WindowRef window, WindowRef behindWindow) {
    if (!window || !window->inOrder || window == behindWindow) return;
    if (behindWindow && !behindWindow->inOrder) return;
    Unlink(window);
    // Looked up after the unlinking, which shifts the positions: sending A behind C in A, B, C
    // leaves B, C, finds C at 1 and inserts at 2, giving B, C, A.
    size_t at = behindWindow ? IndexOf(behindWindow) + 1 : gOrder.size();
    gOrder.insert(gOrder.begin() + std::ptrdiff_t(at), window);
    window->inOrder = true;
    carbon_internal::UpdateActivation();
    carbon_internal::NoteWindowListChanged();
}

void SelectWindow(WindowRef window) { BringToFront(window); }

void ShowHide(WindowRef window, Boolean showFlag) {
    // Already in the wanted state: no events and no notices.
    if (!window || window->visible == bool(showFlag)) return;
    window->visible = showFlag;
    // A window that appears needs all of its content drawn, so its whole port is invalidated.
    if (showFlag && window->port) {
        Rect all;
        GetPortBounds(window->port, &all);
        InvalWindowRect(window, &all);
    }
    // Hiding the active window passes activation on to the next one that can take it.
    carbon_internal::UpdateActivation();
    carbon_internal::NoteWindowListChanged();
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver())
        showFlag ? o->WindowShown(window) : o->WindowHidden(window);
}

void ShowWindow(WindowRef window) { ShowHide(window, true); }

void HideWindow(WindowRef window) { ShowHide(window, false); }

Boolean IsWindowActive(WindowRef window) { return window && window == gActive; }

void HiliteWindow(WindowRef window, Boolean fHilite) {
    // Changes the flag alone: the active window stays as it is and no event is posted.
    if (window) window->hilited = fHilite;
}

Boolean IsWindowHilited(WindowRef window) { return window && window->hilited; }

OSStatus CollapseWindow(WindowRef window, Boolean collapse) {
    if (!window) return errInvalidWindowRef;
    if (window->collapsed == bool(collapse)) return noErr;
    // Marked first, so that the list the hide or show reports already tells
    // the window is in the Dock.
    window->collapsed = collapse;
    ShowHide(window, !collapse);
    // ShowHide reports nothing when the visibility already matches, as when a hidden window is
    // collapsed; this call reports the new state in that case too.
    carbon_internal::NoteWindowListChanged();
    return noErr;
}

Boolean IsWindowCollapsed(WindowRef window) { return window && window->collapsed; }

UInt32 GetWindowEventMessage(WindowRef window) {
    if (!window) return 0;
    // Numbered on first request; later calls answer the same number.
    if (!window->number) {
        window->number = gNextNumber++;
        gNumbers[window->number] = window;
    }
    return window->number;
}

WindowRef GetWindowFromEventMessage(UInt32 message) {
    auto it = gNumbers.find(message);
    return it == gNumbers.end() ? nullptr : it->second;
}
