// Drawers over the window model. Each drawer's record is kept here by its
// window and checked against the life of the drawer and of its parent, so a
// window disposed of while it opens, or a parent that goes first, leaves
// nothing dangling: stale records are swept at the next drawer call, their
// timers and handlers removed.
#include "carbon/windows/Drawers.h"

#include "base/MacErrors.h"
#include "carbon/windows/Sheets.h"
#include "carbon/windows/WindowEvents.h"
#include "carbon/windows/WindowRecord.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// Opens, closes and places drawer windows beside their parents. Find looks up or makes the record
// behind each public call; Open and Close set the passing state, send its event and leave the end
// to Finish, at once or from a timer. ParentHandler, installed on the parent, keeps a shown drawer
// in place and in step with the parent's activation. Events run handlers that may dispose of
// windows, so the shared life flags are asked again after many of them. Timers and handlers carry
// the bare address of a record, which Hold turns back into a shared pointer.
struct Drawer {
    WindowRef window = nullptr;
    // Shared with the window itself. It tells whether the window lives, and by its identity
    // whether a window at the same address is still the same one.
    std::shared_ptr<bool> alive;
    WindowRef parent = nullptr;
    std::shared_ptr<bool> parentAlive;
    EventHandlerRef parentHandler = nullptr;
    WindowDrawerState state = kWindowDrawerClosed;
    OptionBits preferredEdge = kWindowEdgeDefault;
    OptionBits currentEdge = kWindowEdgeDefault;
    CGFloat leading = 0;
    CGFloat trailing = 0;
    // The timer that will finish an opening or closing; null when none is waiting.
    EventLoopTimerRef pending = nullptr;
    // Whether it was sent the activation of its parent last.
    bool activeWithParent = false;

    bool Alive() const { return *alive; }
    bool HasParent() const { return parent && parentAlive && *parentAlive; }
    bool Shown() const { return state == kWindowDrawerOpening || state == kWindowDrawerOpen; }
};

using DrawerPtr = std::shared_ptr<Drawer>;

std::map<WindowRef, DrawerPtr> gDrawers;

bool ValidEdge(OptionBits edge) {
    return edge == kWindowEdgeDefault || edge == kWindowEdgeTop || edge == kWindowEdgeLeft ||
           edge == kWindowEdgeBottom || edge == kWindowEdgeRight;
}

// Timer and handler both carry the record's address, so they must go before the record does. A
// handler on a dead parent is not removed, only its reference forgotten.
void Discard(Drawer& d) {
    if (d.pending) RemoveEventLoopTimer(d.pending);
    d.pending = nullptr;
    if (d.parentHandler && d.HasParent()) RemoveEventHandler(d.parentHandler);
    d.parentHandler = nullptr;
}

void Sweep() {
    for (auto it = gDrawers.begin(); it != gDrawers.end();) {
        if (it->second->Alive()) {
            ++it;
            continue;
        }
        Discard(*it->second);
        it = gDrawers.erase(it);
    }
}

// The record of a live drawer window, made on first asking; null for any
// other window. A record left by a disposed window at the same address is
// not the new window's.
DrawerPtr Find(WindowRef w) {
    if (!w || w->windowClass != kDrawerWindowClass) return nullptr;
    Sweep();
    // The lookup inserts an empty slot for a new window, which is filled below. The result is a
    // copy of the shared pointer, so the caller's record outlives a sweep of the map.
    DrawerPtr& slot = gDrawers[w];
    if (slot && slot->alive != w->target.alive) {
        Discard(*slot);
        slot.reset();
    }
    if (!slot) {
        slot = std::make_shared<Drawer>();
        slot->window = w;
        slot->alive = w->target.alive;
    }
    return slot;
}

// Held by the caller across the handlers it runs, so that a sweep from
// within them cannot free it.
DrawerPtr Hold(const void* record) {
    // Only addresses are compared and the given pointer is never followed, so a record no longer
    // in the map gives null.
    for (const auto& [window, d] : gDrawers)
        if (d.get() == record) return d;
    return nullptr;
}

// The handlers run before this returns and may dispose of the window. An event that cannot be made
// counts as one nobody handled.
OSStatus SendToWindow(WindowRef w, UInt32 kind) {
    EventRef event = nullptr;
    if (CreateEvent(nullptr, kEventClassWindow, kind, GetCurrentEventTime(), kEventAttributeNone, &event) != noErr)
        return eventNotHandledErr;
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    OSStatus status = SendEventToEventTarget(event, GetWindowEventTarget(w));
    ReleaseEvent(event);
    return status;
}

// The edge asked for wins, then the preferred one, then left, so the result is never
// kWindowEdgeDefault.
OptionBits EdgeToOpenOn(const Drawer& d, OptionBits edge) {
    if (edge != kWindowEdgeDefault) return edge;
    return d.preferredEdge != kWindowEdgeDefault ? d.preferredEdge : kWindowEdgeLeft;
}

// Keeps the rectangle from being empty or reversed when the offsets exceed the parent's length:
// start 100 and end 90 give 101.
short AtLeastOnePast(short start, short end) { return std::max(end, short(start + 1)); }

// Outside the parent's structure on the edge, inset from the parent's
// content along it by the offsets.
Rect PlaceFor(const Drawer& d) {
    Rect structure, content;
    GetWindowBounds(d.parent, kWindowStructureRgn, &structure);
    GetWindowBounds(d.parent, kWindowContentRgn, &content);
    const Rect& own = d.window->bounds;
    short width = short(own.right - own.left), height = short(own.bottom - own.top);
    short lead = short(d.leading), trail = short(d.trailing);
    Rect r{};
    switch (d.currentEdge) {
    case kWindowEdgeTop:
    case kWindowEdgeBottom:
        r.left = short(content.left + lead);
        r.right = AtLeastOnePast(r.left, short(content.right - trail));
        r.top = d.currentEdge == kWindowEdgeTop ? short(structure.top - height) : content.bottom;
        r.bottom = short(r.top + height);
        break;
    default:
        // With the parent's content from 100 to 500 down, offsets 20 and 30 give top 120 and
        // bottom 470. On the left edge, a structure starting at 300 and a drawer 150 wide give
        // left 150 and right 300. The drawer keeps its own thickness; only its length comes from
        // the parent.
        r.top = short(content.top + lead);
        r.bottom = AtLeastOnePast(r.top, short(content.bottom - trail));
        r.left = d.currentEdge == kWindowEdgeLeft ? short(structure.left - width) : structure.right;
        r.right = short(r.left + width);
        break;
    }
    return r;
}

void Reposition(const Drawer& d) {
    if (!d.HasParent()) return;
    Rect place = PlaceFor(d);
    SetWindowBounds(d.window, kWindowContentRgn, &place);
}

void FollowActivation(Drawer& d, bool active) {
    if (d.activeWithParent == active) return;
    // Recorded before the window is hilited and the event sent, so a nested call with the same
    // state does nothing.
    d.activeWithParent = active;
    HiliteWindow(d.window, active);
    SendToWindow(d.window, active ? kEventWindowActivated : kEventWindowDeactivated);
}

// The end of an opening or a closing.
void Finish(const DrawerPtr& d) {
    if (d->state == kWindowDrawerOpening) {
        d->state = kWindowDrawerOpen;
        SendToWindow(d->window, kEventWindowDrawerOpened);
    } else if (d->state == kWindowDrawerClosing) {
        ShowHide(d->window, false);
        FollowActivation(*d, false);
        if (!d->Alive()) return;
        d->state = kWindowDrawerClosed;
        SendToWindow(d->window, kEventWindowDrawerClosed);
    }
}

void FinishLater(EventLoopTimerRef timer, void* record) {
    // The timer has done its single job; the record's reference to it is cleared below so that
    // nobody removes it again.
    RemoveEventLoopTimer(timer);
    DrawerPtr d = Hold(record);
    if (!d) return;
    d->pending = nullptr;
    if (d->Alive()) Finish(d);
}

void CancelPending(Drawer& d) {
    if (d.pending) RemoveEventLoopTimer(d.pending);
    d.pending = nullptr;
}

void FinishNowOrLater(const DrawerPtr& d, bool async) {
    if (!async) {
        Finish(d);
        return;
    }
    static EventLoopTimerUPP finish = NewEventLoopTimerUPP(&FinishLater);
    // A delay of 0 finishes from the main event loop, after the caller has returned. If no timer
    // can be had the drawer finishes at once instead of staying half open or half closed.
    if (InstallEventLoopTimer(GetMainEventLoop(), 0, 0, finish, d.get(), &d->pending) != noErr) Finish(d);
}

// The drawer follows its parent's moves and, after the parent's own
// handlers, its activation.
OSStatus ParentHandler(EventHandlerCallRef call, EventRef event, void* record) {
    DrawerPtr d = Hold(record);
    if (!d || !d->Alive() || !d->HasParent()) return eventNotHandledErr;
    if (GetEventKind(event) == kEventWindowBoundsChanged) {
        // Answered as not handled, so the parent's other handlers still hear of the move.
        if (d->Shown()) Reposition(*d);
        return eventNotHandledErr;
    }
    OSStatus status = CallNextEventHandler(call, event);
    // The handlers just called may have disposed of or closed the drawer, so both are asked again;
    // the local pointer keeps the record itself alive meanwhile.
    if (d->Alive() && d->Shown()) FollowActivation(*d, GetEventKind(event) == kEventWindowActivated);
    return status;
}

OSStatus Open(const DrawerPtr& d, OptionBits edge, bool async) {
    if (!d->HasParent()) return paramErr;
    // A drawer open or opening stays on its edge, even if another one is asked for.
    if (d->Shown()) return noErr;
    // A closing may still wait for its timer; it is called off so that it cannot finish the new
    // opening early.
    CancelPending(*d);
    d->currentEdge = EdgeToOpenOn(*d, edge);
    d->state = kWindowDrawerOpening;
    SendToWindow(d->window, kEventWindowDrawerOpening);
    if (!d->Alive() || !d->HasParent()) return noErr;
    // Placed and ordered behind its parent before it is shown, so it does not appear at its old
    // position first.
    Reposition(*d);
    SendBehind(d->window, d->parent);
    ShowHide(d->window, true);
    if (IsWindowActive(d->parent)) FollowActivation(*d, true);
    if (d->Alive()) FinishNowOrLater(d, async);
    return noErr;
}

OSStatus Close(const DrawerPtr& d, bool async) {
    // A drawer already closing counts as not shown, so a second close sends no second event.
    if (!d->Shown()) return noErr;
    CancelPending(*d);
    d->state = kWindowDrawerClosing;
    SendToWindow(d->window, kEventWindowDrawerClosing);
    if (d->Alive()) FinishNowOrLater(d, async);
    return noErr;
}

} // namespace

OSStatus SetDrawerParent(WindowRef inDrawerWindow, WindowRef inParent) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    if (inParent == inDrawerWindow) return paramErr;
    // Must come before the parent is replaced: HasParent here still speaks of the old parent, the
    // one that holds the handler.
    if (d->parentHandler && d->HasParent()) RemoveEventHandler(d->parentHandler);
    d->parentHandler = nullptr;
    d->parent = inParent;
    d->parentAlive = inParent ? inParent->target.alive : nullptr;
    // Without a parent a shown drawer has nothing to hang on, so it is closed at once, without a
    // timer.
    if (!inParent) return d->Shown() ? Close(d, false) : noErr;
    static const EventTypeSpec kParentEvents[] = {{kEventClassWindow, kEventWindowBoundsChanged},
                                                  {kEventClassWindow, kEventWindowActivated},
                                                  {kEventClassWindow, kEventWindowDeactivated}};
    static EventHandlerUPP handler = NewEventHandlerUPP(&ParentHandler);
    OSStatus status = InstallEventHandler(GetWindowEventTarget(inParent), handler, std::size(kParentEvents),
                                          kParentEvents, d.get(), &d->parentHandler);
    if (status == noErr && d->Shown()) Reposition(*d);
    return status;
}

WindowRef GetDrawerParent(WindowRef inDrawerWindow) {
    DrawerPtr d = Find(inDrawerWindow);
    return d && d->HasParent() ? d->parent : nullptr;
}

OSStatus SetDrawerPreferredEdge(WindowRef inDrawerWindow, OptionBits inEdge) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    if (!ValidEdge(inEdge)) return paramErr;
    // Used by the next opening that names no edge; a shown drawer does not move.
    d->preferredEdge = inEdge;
    return noErr;
}

OptionBits GetDrawerPreferredEdge(WindowRef inDrawerWindow) {
    DrawerPtr d = Find(inDrawerWindow);
    return d ? d->preferredEdge : kWindowEdgeDefault;
}

OptionBits GetDrawerCurrentEdge(WindowRef inDrawerWindow) {
    DrawerPtr d = Find(inDrawerWindow);
    return d ? d->currentEdge : kWindowEdgeDefault;
}

WindowDrawerState GetDrawerState(WindowRef inDrawerWindow) {
    DrawerPtr d = Find(inDrawerWindow);
    return d ? d->state : 0;
}

OSStatus SetDrawerOffsets(WindowRef inDrawerWindow, CGFloat inLeadingOffset, CGFloat inTrailingOffset) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    // A negative offset leaves the stored one as it is: -1 and 30 change only the trailing offset.
    if (inLeadingOffset >= 0) d->leading = inLeadingOffset;
    if (inTrailingOffset >= 0) d->trailing = inTrailingOffset;
    if (d->Shown()) Reposition(*d);
    return noErr;
}

OSStatus GetDrawerOffsets(WindowRef inDrawerWindow, CGFloat* outLeadingOffset, CGFloat* outTrailingOffset) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    if (outLeadingOffset) *outLeadingOffset = d->leading;
    if (outTrailingOffset) *outTrailingOffset = d->trailing;
    return noErr;
}

OSStatus OpenDrawer(WindowRef inDrawerWindow, OptionBits inEdge, Boolean inAsync) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    if (!ValidEdge(inEdge)) return paramErr;
    return Open(d, inEdge, inAsync);
}

OSStatus CloseDrawer(WindowRef inDrawerWindow, Boolean inAsync) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    return Close(d, inAsync);
}

OSStatus ToggleDrawer(WindowRef inDrawerWindow) {
    DrawerPtr d = Find(inDrawerWindow);
    if (!d) return errInvalidWindowRef;
    // A drawer still closing is opened again, and one still opening is closed. Opening without a
    // living parent answers paramErr.
    return d->Shown() ? Close(d, true) : Open(d, kWindowEdgeDefault, true);
}
