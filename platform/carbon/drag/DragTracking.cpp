// TrackDrag: the drag goes along the presenter's path over the windows; the
// handlers of the window under each point hear of it, then the receive
// handlers of the window where it is let go.
#include "carbon/drag/DragHandlers.h"
#include "carbon/drag/DragInternal.h"
#include "carbon/drag/DragRecord.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/windows/WindowRecord.h"

#include <algorithm>
#include <optional>

namespace {

struct QueuedPath {
    std::vector<Point> points;
    bool toTrash = false;
};

std::optional<QueuedPath>& Queued() {
    static std::optional<QueuedPath> path;
    return path;
}

bool gCarrying = false;

// Until the tick count has moved on by one: Delay's sleep of a tick's length
// may end just short of the next tick.
void WaitForNextTick() {
    UInt32 next = TickCount() + 1;
    while (TickCount() < next) Delay(1, nullptr);
}

bool SamePoint(Point a, Point b) { return a.h == b.h && a.v == b.v; }

WindowRef WindowUnder(Point global) {
    WindowRef window = nullptr;
    WindowPartCode part = FindWindow(global, &window);
    return part == inMenuBar ? nullptr : window;
}

Point LocalTo(WindowRef window, Point global) {
    return Point{short(global.v - window->bounds.top), short(global.h - window->bounds.left)};
}

bool TracksViews(WindowRef window) {
    Boolean automatic = false;
    IsAutomaticControlDragTrackingEnabledForWindow(window, &automatic);
    return automatic;
}

// One drag's way over the windows: which window it is in and which handlers
// have heard it enter.
class Carrier {
public:
    explicit Carrier(OpaqueDragRef& drag) : fDrag(drag) {}

    void MoveTo(Point global, bool overTrash) {
        fDrag.mouse = global;
        fDrag.modifiers = SInt16(carbon_internal::CurrentModifiers() & ~btnState);
        carbon_internal::SetMousePosition(global);
        WindowRef window = overTrash ? nullptr : WindowUnder(global);
        NoteAttributes(window);
        if (window != fWindow) {
            if (fWindow) LeaveWindow(window);
            fWindow = window;
            if (window) EnterWindow();
        }
        if (fWindow) Tell(kDragTrackingInWindow);
    }

    OSErr Drop() {
        if (!fWindow) return userCanceledErr;
        OSErr status = dragNotAcceptedErr;
        if (TracksViews(fWindow))
            status = HandleControlDragReceive(fWindow, &fDrag, LocalTo(fWindow, fDrag.mouse));
        if (status != noErr) status = carbon_internal::CallReceiveHandlers(fWindow, &fDrag);
        return status == noErr ? noErr : userCanceledErr;
    }

    void Finish() {
        if (fWindow) LeaveWindow(nullptr);
        fWindow = nullptr;
    }

private:
    void NoteAttributes(WindowRef window) {
        if (fDrag.foreign) {
            fDrag.attributes = kDragHasLeftSenderWindow;
            return;
        }
        DragAttributes a = fDrag.attributes & kDragHasLeftSenderWindow;
        if (window != fDrag.senderWindow) a |= kDragHasLeftSenderWindow;
        if (window && window == fDrag.senderWindow) a |= kDragInsideSenderWindow;
        if (window) a |= kDragInsideSenderApplication;
        fDrag.attributes = a;
    }

    void Send(const carbon_internal::TrackingHandlerKey& h, DragTrackingMessage message) {
        // A handler may have taken itself out on an earlier message.
        if (carbon_internal::IsTrackingHandlerInstalled(h)) h.proc(message, fWindow, h.refCon, &fDrag);
    }

    void Tell(DragTrackingMessage message) {
        for (const auto& h : carbon_internal::TrackingHandlersFor(fWindow)) Send(h, message);
        if (TracksViews(fWindow)) HandleControlDragTracking(fWindow, message, &fDrag, LocalTo(fWindow, fDrag.mouse));
    }

    void EnterWindow() {
        for (const auto& h : carbon_internal::TrackingHandlersFor(fWindow)) {
            if (std::find(fEntered.begin(), fEntered.end(), h) != fEntered.end()) continue;
            fEntered.push_back(h);
            Send(h, kDragTrackingEnterHandler);
        }
        Tell(kDragTrackingEnterWindow);
    }

    // Handlers that do not serve the next window hear the drag leave them.
    void LeaveWindow(WindowRef next) {
        Tell(kDragTrackingLeaveWindow);
        std::vector<carbon_internal::TrackingHandlerKey> serving;
        if (next) serving = carbon_internal::TrackingHandlersFor(next);
        std::vector<carbon_internal::TrackingHandlerKey> staying;
        for (const auto& h : fEntered) {
            if (std::find(serving.begin(), serving.end(), h) != serving.end())
                staying.push_back(h);
            else
                Send(h, kDragTrackingLeaveHandler);
        }
        fEntered = staying;
    }

    OpaqueDragRef& fDrag;
    WindowRef fWindow = nullptr;
    std::vector<carbon_internal::TrackingHandlerKey> fEntered;
};

// A real mouse, held down at the desktop, until it goes up (StillDown lets
// the presenter deliver the mouse's reports meanwhile). Each step shows what
// the windows drew for it, so that the feedback follows the mouse while the
// button is held.
void FollowHeldMouse(Carrier& carrier) {
    Point last{};
    GetGlobalMouse(&last);
    carrier.MoveTo(last, false);
    auto follow = [&] {
        Point mouse{};
        GetGlobalMouse(&mouse);
        if (SamePoint(mouse, last)) return;
        last = mouse;
        carrier.MoveTo(mouse, false);
    };
    while (StillDown()) {
        carbon_internal::ShowDrawingNow();
        WaitForNextTick();
        follow();
    }
    // The desktop may hold the last move back until the button comes up.
    follow();
}

// Along the path, or with the held mouse when there is none.
OSErr Carry(OpaqueDragRef& drag, const std::vector<Point>& path, bool toTrash) {
    if (gCarrying) return paramErr;
    gCarrying = true;
    carbon_internal::SetMouseButton(true);
    Carrier carrier(drag);
    for (size_t i = 0; i < path.size(); ++i) {
        if (i > 0) WaitForNextTick();
        carrier.MoveTo(path[i], toTrash && i + 1 == path.size());
    }
    if (path.empty()) FollowHeldMouse(carrier);
    drag.upModifiers = drag.modifiers;
    OSErr status = userCanceledErr;
    if (toTrash) {
        drag.standardDropLocation = kDragStandardDropLocationTrash;
        status = noErr;
    } else {
        status = carrier.Drop();
    }
    carrier.Finish();
    carbon_internal::SetMouseButton(false);
    gCarrying = false;
    return status;
}

// The drag from outside the program that the presenter moves as its mouse
// reports come in.
struct LiveForeignDrag {
    explicit LiveForeignDrag(OpaqueDragRef& drag) : drag(drag), carrier(drag) {}
    OpaqueDragRef& drag;
    Carrier carrier;
};

std::optional<LiveForeignDrag>& Foreign() {
    static std::optional<LiveForeignDrag> live;
    return live;
}

void EndForeign() {
    Foreign()->carrier.Finish();
    Foreign().reset();
    carbon_internal::SetMouseButton(false);
    gCarrying = false;
}

} // namespace

namespace carbon_internal {

OSErr BeginForeignDrag(DragRef ref, Point global) {
    OpaqueDragRef* drag = LiveDrag(ref);
    if (!drag) return badDragRefErr;
    if (gCarrying) return paramErr;
    gCarrying = true;
    drag->foreign = true;
    drag->senderWindow = nullptr;
    drag->origin = global;
    drag->downModifiers = SInt16(CurrentModifiers() & ~btnState);
    SetMouseButton(true);
    Foreign().emplace(*drag);
    Foreign()->carrier.MoveTo(global, false);
    return noErr;
}

OSErr MoveForeignDrag(Point global) {
    if (!Foreign()) return paramErr;
    Foreign()->carrier.MoveTo(global, false);
    return noErr;
}

OSErr DropForeignDrag() {
    if (!Foreign()) return paramErr;
    Foreign()->drag.upModifiers = Foreign()->drag.modifiers;
    OSErr status = Foreign()->carrier.Drop();
    EndForeign();
    return status;
}

void AbandonForeignDrag() {
    if (Foreign()) EndForeign();
}

bool IsForeignDragLive() { return Foreign().has_value(); }

void QueueDragPath(std::vector<Point> path, bool toTrash) { Queued() = QueuedPath{std::move(path), toTrash}; }

bool IsDragPathQueued() { return Queued().has_value(); }

OSErr CarryForeignDrag(DragRef ref, const std::vector<Point>& path) {
    OpaqueDragRef* drag = LiveDrag(ref);
    if (!drag) return badDragRefErr;
    if (path.empty()) return paramErr;
    drag->foreign = true;
    drag->senderWindow = nullptr;
    drag->origin = path.front();
    drag->downModifiers = SInt16(CurrentModifiers() & ~btnState);
    return Carry(*drag, path, false);
}

} // namespace carbon_internal

OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!theEvent) return paramErr;
    QueuedPath path;
    if (Queued()) {
        path = std::move(*Queued());
        Queued().reset();
    }
    drag->foreign = false;
    drag->origin = theEvent->where;
    drag->downModifiers = SInt16(theEvent->modifiers & ~btnState);
    drag->senderWindow = WindowUnder(theEvent->where);
    drag->attributes = 0;
    drag->standardDropLocation = kDragStandardDropLocationUnknown;
    return Carry(*drag, path.points, path.toTrash);
}

Boolean WaitMouseMoved(Point initialGlobalMouse) {
    if (!Queued()) {
        // A mouse held at the desktop: a drag once it moves, none when it
        // goes up where it went down.
        while (StillDown()) {
            // The desktop hands its motion over only as its frames pass.
            carbon_internal::ShowDrawingNow();
            Point mouse{};
            GetGlobalMouse(&mouse);
            if (!SamePoint(mouse, initialGlobalMouse)) return true;
            WaitForNextTick();
        }
        // Where the button came up tells too.
        Point last{};
        GetGlobalMouse(&last);
        return !SamePoint(last, initialGlobalMouse);
    }
    const std::vector<Point>& points = Queued()->points;
    if (std::any_of(points.begin(), points.end(), [&](Point p) { return !SamePoint(p, initialGlobalMouse); }))
        return true;
    // The button came up where it went down: no drag follows.
    Queued().reset();
    carbon_internal::SetMouseButton(false);
    carbon_internal::PostEventRecord(
        EventRecord{mouseUp, 0, 0, initialGlobalMouse, EventModifiers(carbon_internal::CurrentModifiers() | btnState)});
    return false;
}
