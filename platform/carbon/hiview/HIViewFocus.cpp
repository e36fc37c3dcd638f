// Keyboard focus within a window's views.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"

#include <algorithm>

namespace {

using carbon_internal::IsView;

// The part the view takes ('cntl' 7); eventNotHandledErr when it has no
// handler for it.
OSStatus SendFocusPart(ControlRef view, ControlPartCode part, Boolean everything, ControlPartCode* actual) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlSetFocusPart, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamControlFocusEverything, typeBoolean, sizeof everything, &everything);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    *actual = part;
    // The handler answers by overwriting the same parameter that carried the request. One that
    // returns noErr without touching it has therefore taken the part asked for.
    if (status == noErr)
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof *actual, nullptr, actual);
    ReleaseEvent(event);
    return status;
}

// The window's focus fields are cleared before the old view is told, so its handler already sees
// no focus. Its answer is ignored: a view cannot hold on to the focus.
void Unfocus(WindowViews& views) {
    ControlRef old = views.focus;
    views.focus = nullptr;
    views.focusPart = kControlFocusNoPart;
    views.keyboardOnlyFocus = false;
    ControlPartCode ignored;
    if (old) SendFocusPart(old, kControlFocusNoPart, false, &ignored);
    if (old) carbon_internal::InvalidateKeyboardFocusRing(old);
}

// The test for views reached by moving the focus. SetFocus does not apply it, so a direct call can
// name a view that this would leave out.
bool CanFocus(ControlRef view) {
    return (view->hi.features & kControlSupportsFocus) && HIViewIsVisible(view) && HIViewIsEnabled(view, nullptr) &&
           HIViewIsActive(view, nullptr);
}

OSErr SetFocus(WindowRef inWindow, ControlRef inControl, ControlPartCode inPart, bool everything);

// The focus goes round the window as a reader's eye does, whatever order the
// views were embedded in: row by row from the top, each row from the left. A
// view starts a new row unless its top lies above the middle of the row's
// first view, so that a label, a field and a button a few pixels apart on one
// line stay one row.
void OrderByPlace(std::vector<ControlRef>& views) {
    struct Placed {
        ControlRef view;
        CGRect rect;
    };
    // Rectangles are worked out once, in the root's coordinates, because frames of views with
    // different superviews cannot be compared directly.
    std::vector<Placed> placed;
    placed.reserve(views.size());
    for (ControlRef view : views) placed.push_back({view, carbon_internal::ViewRectInRoot(view)});
    // Sorting by top first makes each row a contiguous run, which the search for the row's end
    // relies on. Being stable, it keeps the collected order for equal tops.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.rect.origin.y < b.rect.origin.y; });
    auto rowStart = placed.begin();
    while (rowStart != placed.end()) {
        // With a first view at top 10 and height 20 the middle is 20: a view at top 14 joins the
        // row and one at top 20 starts the next. The search begins after the first view, so even a
        // view of zero height makes a row of one and the loop moves on.
        double middle = rowStart->rect.origin.y + rowStart->rect.size.height / 2;
        auto rowEnd = std::find_if(rowStart + 1, placed.end(),
                                   [middle](const Placed& p) { return p.rect.origin.y >= middle; });
        std::stable_sort(rowStart, rowEnd,
                         [](const Placed& a, const Placed& b) { return a.rect.origin.x < b.rect.origin.x; });
        rowStart = rowEnd;
    }
    for (size_t i = 0; i < views.size(); ++i) views[i] = placed[i].view;
}

// Within the views below and including root.
OSErr Move(WindowRef window, ControlRef root, int step, bool everything = false) {
    if (!root) return errNoRootControl;
    WindowViews& views = carbon_internal::MakeWindowViews(window);
    std::vector<ControlRef> order;
    carbon_internal::CollectViews(root, order);
    // Done before ordering, so that views which cannot take the focus neither start a row nor
    // shift where one ends.
    std::erase_if(order, [](ControlRef v) { return !CanFocus(v); });
    if (order.empty()) return errCouldntSetFocus;
    OrderByPlace(order);
    auto at = std::find(order.begin(), order.end(), views.focus);
    // When the focused view is not in the list, -1 makes the first forward step land on index 0,
    // and 0 makes the first backward step land on the last view. The start is fixed before the
    // loop because SetFocus can clear views.focus while candidates are tried.
    long start = at == order.end() ? (step > 0 ? -1 : 0) : long(at - order.begin());
    long count = long(order.size());
    for (long i = 1; i <= count; ++i) {
        // The remainder of a negative number is negative in C++, hence the second addition: with
        // three views, start 0 and step -1, the first try gives -1, then 2, the last view. When
        // the focus was in the list, the final try is that view itself.
        ControlRef next = order[size_t(((start + step * i) % count + count) % count)];
        ControlPartCode part = step > 0 ? kControlFocusNextPart : kControlFocusPrevPart;
        // SetFocus also returns noErr when the view declines by answering with no part, so the
        // recorded focus must be checked as well.
        if (SetFocus(window, next, part, everything) == noErr && views.focus == next) return noErr;
    }
    return errCouldntSetFocus;
}

OSErr SetFocus(WindowRef inWindow, ControlRef inControl, ControlPartCode inPart, bool everything) {
    if (!inWindow) return paramErr;
    if (!inControl || inPart == kControlFocusNoPart) return ClearKeyboardFocus(inWindow);
    if (!IsView(inControl) || carbon_internal::ViewWindow(inControl) != inWindow) return errCouldntSetFocus;
    WindowViews& views = carbon_internal::MakeWindowViews(inWindow);
    // The old view loses the focus before the new one is asked. If the new one then declines, the
    // focus is not given back.
    if (views.focus && views.focus != inControl) Unfocus(views);
    ControlPartCode actual = inPart;
    OSStatus status = SendFocusPart(inControl, inPart, false, &actual);
    // A view that takes the focus only when everything may have it (a
    // button) is asked again for the keyboard's own moves.
    bool keyboardOnly = false;
    // Only a clean answer of no part leads to the second request; an error or an unhandled event
    // does not. A focus won this way is marked keyboard-only.
    if (everything && status == noErr && actual == kControlFocusNoPart) {
        actual = inPart;
        status = SendFocusPart(inControl, inPart, true, &actual);
        keyboardOnly = status == noErr && actual != kControlFocusNoPart;
    }
    // With no handler the feature bit decides. A view that supports focus is taken to accept the
    // part, and the negative next and previous codes are stored as part 1, since they name a
    // direction and not a part.
    if (status == eventNotHandledErr) {
        if (!(inControl->hi.features & kControlSupportsFocus)) return errControlDoesntSupportFocus;
        actual = inPart < 0 ? ControlPartCode(1) : inPart;
    } else if (status != noErr) {
        return OSErr(status);
    }
    if (actual == kControlFocusNoPart) {
        // A view that already had the focus can give it up here, for instance when asked for the
        // part after its last. It has just answered with no part, so the fields are cleared
        // without sending it another event.
        if (views.focus == inControl) views.focus = nullptr, views.focusPart = kControlFocusNoPart;
        return noErr;
    }
    // Recorded only after the view has answered, so its handler runs before the window names it as
    // the focus.
    views.focus = inControl;
    views.focusPart = actual;
    views.keyboardOnlyFocus = keyboardOnly;
    carbon_internal::InvalidateKeyboardFocusRing(inControl);
    return noErr;
}

} // namespace

namespace carbon_internal {

// Passes true for everything, which is what lets this move stop at views that decline an ordinary
// focus request.
OSErr MoveKeyboardFocusByKey(WindowRef window, bool forward) {
    return window ? Move(window, ExistingRoot(window), forward ? 1 : -1, true) : OSErr(paramErr);
}

bool HasKeyboardOnlyFocus(ControlRef view) {
    WindowRef window = view ? ViewWindow(view) : nullptr;
    WindowViews* views = window ? FindWindowViews(window) : nullptr;
    // The flag belongs to the window, so it counts only for the view that holds the focus now.
    return views && views->focus == view && views->keyboardOnlyFocus;
}

} // namespace carbon_internal

OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlPartCode inPart) {
    // Never asks with everything set, so a focus set through this call is not keyboard-only.
    return SetFocus(inWindow, inControl, inPart, false);
}

OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl) {
    if (!inWindow || !outControl) return paramErr;
    WindowViews* views = carbon_internal::FindWindowViews(inWindow);
    *outControl = views ? views->focus : nullptr;
    return noErr;
}

OSErr ClearKeyboardFocus(WindowRef inWindow) {
    if (!inWindow) return paramErr;
    if (WindowViews* views = carbon_internal::FindWindowViews(inWindow)) Unfocus(*views);
    return noErr;
}

OSErr AdvanceKeyboardFocus(WindowRef inWindow) {
    // Unlike the move by key, this leaves everything false, so views that need it are asked,
    // decline and are stepped over.
    return inWindow ? Move(inWindow, carbon_internal::ExistingRoot(inWindow), 1) : OSErr(paramErr);
}

OSErr ReverseKeyboardFocus(WindowRef inWindow) {
    return inWindow ? Move(inWindow, carbon_internal::ExistingRoot(inWindow), -1) : OSErr(paramErr);
}

OSStatus HIViewAdvanceFocus(HIViewRef inRootForFocus, EventModifiers inModifiers) {
    WindowRef window = IsView(inRootForFocus) ? carbon_internal::ViewWindow(inRootForFocus) : nullptr;
    if (!window) return paramErr;
    // The move stays within the given view and its subviews. If the focus is elsewhere in the
    // window, it starts from the first view here, or from the last with shift down.
    return Move(window, inRootForFocus, (inModifiers & shiftKey) ? -1 : 1);
}
