// The tree of views: records, roots and content views, embedding, z-order,
// finding by id, and the end of views and of their windows.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"
#include "carbon/windows/WindowRecord.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

namespace {

// Map entries keep their address while other windows come and go, so references to an entry hold
// until that window's own entry is erased.
std::map<WindowRef, WindowViews>& AllWindowViews() {
    static std::map<WindowRef, WindowViews> views;
    return views;
}

// The thread that made the first views: the main thread.
std::atomic<std::thread::id>& ViewThread() {
    static std::atomic<std::thread::id> thread;
    return thread;
}

// A view counts as its own ancestor. HIViewAddSubview relies on this to refuse adding a view to
// itself, and ForgetFocusWithin to catch the view as well as what lies below it.
bool IsAncestor(ControlRef ancestor, ControlRef view) {
    for (ControlRef v = view; v; v = v->hi.superview)
        if (v == ancestor) return true;
    return false;
}

// Tells the view first, then its subviews, all with the same pair of windows, since a subtree
// changes windows as a whole. Either window may be null, for a tree that is in none.
void NoteOwningWindowChanged(ControlRef view, WindowRef before, WindowRef after) {
    if (before == after) return;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlOwningWindowChanged, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlOriginalOwningWindow, typeWindowRef, sizeof before, &before);
    SetEventParameter(event, kEventParamControlCurrentOwningWindow, typeWindowRef, sizeof after, &after);
    carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
    // A copy, as handlers may change the list while the subviews are told.
    std::vector<ControlRef> subviews = view->hi.subviews;
    for (ControlRef s : subviews) NoteOwningWindowChanged(s, before, after);
}

// The event goes to the parent; the child is only a parameter of it.
void NoteSubviewEvent(ControlRef parent, UInt32 kind, ControlRef child) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof parent, &parent);
    SetEventParameter(event, kEventParamControlSubControl, typeControlRef, sizeof child, &child);
    carbon_internal::SendViewEvent(parent, event);
    ReleaseEvent(event);
}

// Out of the superview's list, nothing released.
void Detach(ControlRef view) {
    ControlRef parent = view->hi.superview;
    if (!parent) return;
    std::erase(parent->hi.subviews, view);
    view->hi.superview = nullptr;
}

// Clears each of these window-wide pointers that leads to the view or into its subtree. It must
// run before Detach: the window is found by climbing to the root, and a detached view has none.
void ForgetFocusWithin(ControlRef view) {
    WindowRef window = carbon_internal::ViewWindow(view);
    WindowViews* views = window ? carbon_internal::FindWindowViews(window) : nullptr;
    if (!views) return;
    if (views->focus && IsAncestor(view, views->focus)) {
        views->focus = nullptr;
        views->focusPart = kControlFocusNoPart;
    }
    if (views->dragView && IsAncestor(view, views->dragView)) views->dragView = nullptr;
    if (views->defaultButton && IsAncestor(view, views->defaultButton)) views->defaultButton = nullptr;
    if (views->cancelButton && IsAncestor(view, views->cancelButton)) views->cancelButton = nullptr;
    if (views->dragRefused && IsAncestor(view, views->dragRefused)) views->dragRefused = nullptr;
}

void SendDispose(ControlRef view) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlDispose, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    // Dispose goes to all handlers on the view's target, whatever an earlier one returned, so none
    // misses its chance to clean up.
    SendEventToEventTargetWithOptions(event, GetControlEventTarget(view), kEventTargetSendToAllHandlers);
    ReleaseEvent(event);
    // The destruct event is sent only to views with class handlers, and after the dispose event.
    if (view->hi.classHandlers.empty()) return;
    CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectDestruct, GetCurrentEventTime(), 0, &event);
    carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
}

// Gives up what the record owns: the title, retained data and help strings. Each field is emptied
// as well, so nothing in the record still points to a released object.
void ReleaseFields(ControlRef view) {
    if (view->hi.title) CFRelease(view->hi.title);
    view->hi.title = nullptr;
    for (HIViewDatum& d : view->hi.data)
        if (d.retained) CFRelease(d.retained);
    view->hi.data.clear();
    for (HMHelpContent& c : view->hi.help.content)
        if (c.contentType == kHMCFStringContent && c.tagCFString) CFRelease(c.tagCFString);
    view->hi.help = HMHelpContentRec{};
}

// Builds the two fixed levels of a window's tree, a root that knows its window and the content
// view within it. They are linked directly, without the events HIViewAddSubview would send.
ControlRef MakeRoot(WindowRef window, WindowViews& views) {
    views.root = carbon_internal::NewViewRecord(true);
    views.root->hi.rootOf = window;
    views.root->hi.features = kControlSupportsEmbedding;
    views.content = carbon_internal::NewViewRecord(true);
    views.content->hi.id = kHIViewWindowContentID;
    views.content->hi.features = kControlSupportsEmbedding;
    views.content->hi.superview = views.root;
    views.root->hi.subviews.push_back(views.content);
    // Comes last, because SyncRootFrames finds both views through the window's entry and sets the
    // frames of both.
    carbon_internal::SyncRootFrames(window);
    return views.root;
}

// Searches depth first with front subviews before those behind, and includes the starting view.
// Among views with equal IDs the first in that order is found.
HIViewRef FindBelow(HIViewRef view, HIViewID id) {
    if (view->hi.id.signature == id.signature && view->hi.id.id == id.id) return view;
    for (ControlRef s : view->hi.subviews)
        if (HIViewRef found = FindBelow(s, id)) return found;
    return nullptr;
}

} // namespace

namespace carbon_internal {

// Null gives false too, so one call covers both checks at the head of the public functions.
bool IsView(ControlRef control) { return control && control->hi.isView; }

ControlRef NewViewRecord(bool visible) {
    auto* view = new OpaqueControlRef;
    view->hi.isView = true;
    view->hi.visible = visible;
    view->visible = visible;
    return view;
}

void SetViewKind(ControlRef view, ControlKind kind) {
    if (IsView(view)) view->hi.kind = kind;
}

// Views store no window of their own: the topmost view's rootOf decides, so moving a subtree needs
// no update in each view. A tree that hangs under no root gives null. Other controls keep their
// window in the record.
WindowRef ViewWindow(ControlRef view) {
    if (!IsView(view)) return view ? view->window : nullptr;
    ControlRef top = view;
    while (top->hi.superview) top = top->hi.superview;
    return top->hi.rootOf;
}

ControlRef ExistingRoot(WindowRef window) {
    WindowViews* views = FindWindowViews(window);
    return views ? views->root : nullptr;
}

WindowViews* FindWindowViews(WindowRef window) {
    auto it = AllWindowViews().find(window);
    return it == AllWindowViews().end() ? nullptr : &it->second;
}

// Before the first window entry is made there is no owner, and every thread is accepted.
bool OnViewThread() {
    std::thread::id owner = ViewThread().load();
    return owner == std::thread::id() || owner == std::this_thread::get_id();
}

WindowViews& MakeWindowViews(WindowRef window) {
    std::thread::id none;
    // Succeeds only while no thread is recorded, so the first caller becomes the owner and later
    // calls change nothing.
    ViewThread().compare_exchange_strong(none, std::this_thread::get_id());
    // Makes the entry if there is none. An entry may exist without a root, for instance when only
    // a tracking region was created for the window.
    WindowViews& views = AllWindowViews()[window];
    if (!views.dirty) views.dirty = NewRgn();
    return views;
}

// Returns a copy of the keys, so callers can run handlers that add or remove windows. They must
// look each window up again, since its entry may be gone by then.
std::vector<WindowRef> WindowsWithViews() {
    std::vector<WindowRef> windows;
    for (auto& [window, views] : AllWindowViews()) windows.push_back(window);
    return windows;
}

bool IsCompositing(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowCompositingAttribute) != 0;
}

void SyncRootFrames(WindowRef window) {
    WindowViews* views = FindWindowViews(window);
    if (!views || !views->root) return;
    Rect port{};
    GetWindowPortBounds(window, &port);
    // Only the size of the port matters; the origin is always 0, 0. A port from 10 to 310 across
    // gives a width of 300.
    HIRect frame = CGRectMake(0, 0, port.right - port.left, port.bottom - port.top);
    HIRect now;
    HIViewGetFrame(views->root, &now);
    // A frame is set only if it differs, which spares the views a change when the size is the
    // same.
    if (!CGRectEqualToRect(now, frame)) HIViewSetFrame(views->root, &frame);
    HIViewGetFrame(views->content, &now);
    if (!CGRectEqualToRect(now, frame)) HIViewSetFrame(views->content, &frame);
}

void CollectViews(ControlRef view, std::vector<ControlRef>& out) {
    out.push_back(view);
    // The list runs from front to back and is walked in reverse, so a view comes before its
    // subviews and rear siblings before front ones. For subviews a, b with a in front, the result
    // is view, b, a.
    for (auto it = view->hi.subviews.rbegin(); it != view->hi.subviews.rend(); ++it) CollectViews(*it, out);
}

// Without propagation the event stays with this view's target and doesn't travel up to the
// superview or window.
OSStatus SendViewEvent(ControlRef view, EventRef event) {
    return SendEventToEventTargetWithOptions(event, GetControlEventTarget(view), kEventTargetDontPropagate);
}

OSStatus SendSimpleControlEvent(ControlRef view, UInt32 kind) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    OSStatus status = SendViewEvent(view, event);
    ReleaseEvent(event);
    return status;
}

// Takes the view apart in a fixed order: first what needs its place in the tree, then the
// subviews, then the last events, and only then the handlers and fields those events may use.
void DestroyView(ControlRef view) {
    view->hi.dying = true;
    // Handlers may take and drop references while the view goes.
    view->retainCount.store(1);
    // Has to happen while the view is still attached, as its place in the window is unknown
    // afterwards.
    if (view->hi.superview) HIViewSetNeedsDisplay(view, true);
    ForgetFocusWithin(view);
    Detach(view);
    // Detach erases from the view's own list, so the loop needs a copy.
    std::vector<ControlRef> subviews = view->hi.subviews;
    for (ControlRef s : subviews) {
        Detach(s);
        WindowRef before = ViewWindow(view);
        if (before && s->retainCount.load() > 1) NoteOwningWindowChanged(s, before, nullptr);
        // Drops the reference that came with the place in the list. A subview held by others lives
        // on without a superview.
        CFRelease(s);
    }
    // The title, data and class handlers still exist here, so handlers can use the view a last
    // time.
    SendDispose(view);
    for (EventHandlerRef handler : view->hi.classHandlers) RemoveEventHandler(handler);
    view->hi.classHandlers.clear();
    ForgetObjectClass(view);
    ForgetControlTarget(view);
    ReleaseFields(view);
    // When a root goes while its window remains, the window's entry must not keep pointers to it.
    // HIViewGetRoot then builds a new tree on its next call.
    if (WindowViews* views = view->hi.rootOf ? FindWindowViews(view->hi.rootOf) : nullptr) {
        views->root = nullptr;
        views->content = nullptr;
    }
    delete view;
}

void ForgetWindowViews(WindowRef window) {
    auto it = AllWindowViews().find(window);
    if (it == AllWindowViews().end()) return;
    WindowViews& views = it->second;
    // The regions leave first, while the entry that lists them still exists.
    ForgetTrackingRegions(views);
    // Cleared by hand, because ForgetFocusWithin finds no window for the tree once rootOf is null
    // below.
    views.focus = nullptr;
    views.dragView = nullptr;
    views.dragRefused = nullptr;
    if (ControlRef root = views.root) {
        // The tree leaves the window before it goes, so that views kept by
        // other references find no window.
        root->hi.rootOf = nullptr;
        views.root = nullptr;
        views.content = nullptr;
        // Releasing the root may run dispose handlers. By now the entry shows no root, so
        // ExistingRoot doesn't hand them the one that is going.
        CFRelease(root);
    }
    if (views.dirty) DisposeRgn(views.dirty);
    AllWindowViews().erase(window);
}

} // namespace carbon_internal

// Makes the tree on first use. Code that only wants to know whether a root exists must call
// ExistingRoot, as GetRootControl does.
HIViewRef HIViewGetRoot(WindowRef inWindow) {
    if (!inWindow) return nullptr;
    WindowViews& views = carbon_internal::MakeWindowViews(inWindow);
    return views.root ? views.root : MakeRoot(inWindow, views);
}

OSErr GetRootControl(WindowRef inWindow, ControlRef* outControl) {
    if (!inWindow || !outControl) return paramErr;
    *outControl = carbon_internal::ExistingRoot(inWindow);
    return *outControl ? OSErr(noErr) : OSErr(errNoRootControl);
}

OSErr CreateRootControl(WindowRef inWindow, ControlRef* outControl) {
    if (!inWindow) return paramErr;
    if (carbon_internal::ExistingRoot(inWindow)) return errRootAlreadyExists;
    ControlRef root = HIViewGetRoot(inWindow);
    if (outControl) *outControl = root;
    return noErr;
}

// The parent takes over the caller's reference: nothing is retained here, and DestroyView releases
// the subviews. All checks come before the first change, so a refused call leaves both views as
// they were.
OSStatus HIViewAddSubview(HIViewRef inNewParent, HIViewRef inNewChild) {
    if (!carbon_internal::IsView(inNewParent) || !carbon_internal::IsView(inNewChild)) return paramErr;
    if (inNewChild->hi.rootOf) return errCantEmbedRoot;
    if (IsAncestor(inNewChild, inNewParent)) return errCantEmbedIntoSelf;
    // A view must be taken out of its old parent first, which EmbedControl does for its callers.
    if (inNewChild->hi.superview) return paramErr;
    WindowRef before = carbon_internal::ViewWindow(inNewChild);
    // A new subview goes to the start of the list, in front of its siblings.
    inNewParent->hi.subviews.insert(inNewParent->hi.subviews.begin(), inNewChild);
    inNewChild->hi.superview = inNewParent;
    WindowRef after = carbon_internal::ViewWindow(inNewChild);
    // The window is told to the whole new subtree before the parent hears of its child. Nothing is
    // sent here if the parent is in no window itself.
    NoteOwningWindowChanged(inNewChild, before, after);
    NoteSubviewEvent(inNewParent, kEventControlAddedSubControl, inNewChild);
    HIViewSetNeedsDisplay(inNewChild, true);
    return noErr;
}

OSStatus HIViewRemoveFromSuperview(HIViewRef inView) {
    if (!carbon_internal::IsView(inView)) return paramErr;
    ControlRef parent = inView->hi.superview;
    if (!parent) return noErr;
    // Redrawing, the notice to the parent and ForgetFocusWithin all need the view still in the
    // tree, so they precede Detach.
    HIViewSetNeedsDisplay(inView, true);
    NoteSubviewEvent(parent, kEventControlRemovingSubControl, inView);
    ForgetFocusWithin(inView);
    WindowRef before = carbon_internal::ViewWindow(inView);
    // No reference is released: the one the parent held passes back to the caller, who can add the
    // view elsewhere or release it.
    Detach(inView);
    NoteOwningWindowChanged(inView, before, nullptr);
    return noErr;
}

// Null for a topmost view as well as for anything that isn't a view.
HIViewRef HIViewGetSuperview(HIViewRef inView) { return carbon_internal::IsView(inView) ? inView->hi.superview : nullptr; }

HIViewRef HIViewGetFirstSubview(HIViewRef inView) {
    return carbon_internal::IsView(inView) && !inView->hi.subviews.empty() ? inView->hi.subviews.front() : nullptr;
}

HIViewRef HIViewGetLastSubview(HIViewRef inView) {
    return carbon_internal::IsView(inView) && !inView->hi.subviews.empty() ? inView->hi.subviews.back() : nullptr;
}

// Step 1 leads to the sibling just behind, -1 to the one just in front. In a list a, b, c, step 1
// from a gives b, and -1 from a gives index -1 and so null.
static HIViewRef Sibling(HIViewRef inView, int step) {
    if (!carbon_internal::IsView(inView) || !inView->hi.superview) return nullptr;
    const auto& list = inView->hi.superview->hi.subviews;
    auto it = std::find(list.begin(), list.end(), inView);
    long at = long(it - list.begin()) + step;
    return at >= 0 && at < long(list.size()) ? list[size_t(at)] : nullptr;
}

HIViewRef HIViewGetNextView(HIViewRef inView) { return Sibling(inView, 1); }

HIViewRef HIViewGetPreviousView(HIViewRef inView) { return Sibling(inView, -1); }

// Moves a control without changing its reference count, as removal and adding pass the same
// reference along.
OSErr EmbedControl(ControlRef inControl, ControlRef inContainer) {
    if (carbon_internal::IsView(inControl) && inControl->hi.superview) HIViewRemoveFromSuperview(inControl);
    return OSErr(HIViewAddSubview(inContainer, inControl));
}

// A view without a superview is reported as an error, with null stored in outParent.
OSErr GetSuperControl(ControlRef inControl, ControlRef* outParent) {
    if (!carbon_internal::IsView(inControl) || !outParent) return paramErr;
    *outParent = inControl->hi.superview;
    return *outParent ? OSErr(noErr) : OSErr(errUnknownControl);
}

OSErr CountSubControls(ControlRef inControl, UInt16* outNumChildren) {
    if (!carbon_internal::IsView(inControl) || !outNumChildren) return paramErr;
    *outNumChildren = UInt16(inControl->hi.subviews.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl) {
    if (!carbon_internal::IsView(inControl) || !outSubControl) return paramErr;
    // Indexes count from 1, the frontmost subview, to the number given by CountSubControls.
    // Outside that range outSubControl isn't written.
    if (inIndex < 1 || inIndex > inControl->hi.subviews.size()) return errUnknownControl;
    *outSubControl = inControl->hi.subviews[inIndex - 1u];
    return noErr;
}

OSStatus HIViewSetZOrder(HIViewRef inView, HIViewZOrderOp inOp, HIViewRef inOther) {
    if (!carbon_internal::IsView(inView) || !inView->hi.superview) return paramErr;
    if (inOp != kHIViewZOrderAbove && inOp != kHIViewZOrderBelow) return paramErr;
    auto& list = inView->hi.superview->hi.subviews;
    // Checked before the view leaves the list, so a refused call changes nothing and the search
    // for inOther below is sure to find it.
    if (inOther && (inOther == inView || inOther->hi.superview != inView->hi.superview)) return paramErr;
    std::erase(list, inView);
    // Looked up after the erase, which shifts positions. Without inOther, above means the very
    // front and below the very back.
    auto at = inOther ? std::find(list.begin(), list.end(), inOther) : (inOp == kHIViewZOrderAbove ? list.begin() : list.end());
    // Insertion happens before the position, so below needs one step more. Putting c below a in a,
    // b, c leaves a, b after the erase and gives a, c, b.
    if (inOther && inOp == kHIViewZOrderBelow) ++at;
    list.insert(at, inView);
    HIViewSetNeedsDisplay(inView, true);
    return noErr;
}

// The starting view itself can be the match. On failure outView is null.
OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outView) {
    if (!carbon_internal::IsView(inStartView) || !outView) return paramErr;
    *outView = FindBelow(inStartView, inID);
    return *outView ? noErr : errUnknownControl;
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl) {
    if (!inWindow || !inID || !outControl) return paramErr;
    // A lookup makes no tree: a window without a root gives an error instead of getting one.
    ControlRef root = carbon_internal::ExistingRoot(inWindow);
    if (!root) return errNoRootControl;
    return HIViewFindByID(root, *inID, outControl);
}
