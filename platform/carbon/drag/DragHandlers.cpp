// The tracking and receive handlers, each a procedure for one window or for
// all (window null), and the calls that reach them in order.
#include "carbon/drag/DragHandlers.h"

#include "base/MacErrors.h"

#include <algorithm>

namespace {

// Keeps two process-wide lists, one of tracking and one of receive handlers, and runs the same
// templated install, remove and lookup code over both. A handler is identified by its procedure
// and window together; the refCon is only carried along and handed back at the call. Lookups
// return copies, so a handler may install or remove handlers while a walk over them is under way.
template <class Proc> struct Handler {
    Proc proc;
    WindowRef window;
    void* refCon;
};

std::vector<Handler<DragTrackingHandlerUPP>>& Trackers() {
    static std::vector<Handler<DragTrackingHandlerUPP>> handlers;
    return handlers;
}

std::vector<Handler<DragReceiveHandlerUPP>>& Receivers() {
    static std::vector<Handler<DragReceiveHandlerUPP>> handlers;
    return handlers;
}

// The refCon plays no part in the match: a pair installed again with another refCon is refused and
// keeps its old one until it is removed. One procedure may still stand in the list twice, once for
// a window and once for null.
template <class Proc> OSErr Install(std::vector<Handler<Proc>>& list, Proc proc, WindowRef window, void* refCon) {
    if (!proc) return paramErr;
    for (const Handler<Proc>& h : list)
        if (h.proc == proc && h.window == window) return duplicateHandlerErr;
    list.push_back(Handler<Proc>{proc, window, refCon});
    return noErr;
}

template <class Proc> OSErr Remove(std::vector<Handler<Proc>>& list, Proc proc, WindowRef window) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Handler<Proc>& h) { return h.proc == proc && h.window == window; });
    if (it == list.end()) return handlerNotFoundErr;
    // Erasing keeps the order of the rest, which is the order they are called in.
    list.erase(it);
    return noErr;
}

// The window's own handlers first, then those for every window.
template <class Proc> std::vector<Handler<Proc>> HandlersFor(const std::vector<Handler<Proc>>& list, WindowRef window) {
    std::vector<Handler<Proc>> out;
    for (const Handler<Proc>& h : list)
        if (h.window == window) out.push_back(h);
    for (const Handler<Proc>& h : list)
        if (!h.window) out.push_back(h);
    return out;
}

} // namespace

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon) {
    return Install(Trackers(), trackingHandler, theWindow, handlerRefCon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon) {
    return Install(Receivers(), receiveHandler, theWindow, handlerRefCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow) {
    return Remove(Trackers(), trackingHandler, theWindow);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow) {
    return Remove(Receivers(), receiveHandler, theWindow);
}

namespace carbon_internal {

std::vector<TrackingHandlerKey> TrackingHandlersFor(WindowRef window) {
    std::vector<TrackingHandlerKey> out;
    for (const auto& h : HandlersFor(Trackers(), window)) out.push_back(TrackingHandlerKey{h.proc, h.window, h.refCon});
    return out;
}

// Looks in the live list, since a copy from TrackingHandlersFor still holds handlers removed after
// it was taken.
bool IsTrackingHandlerInstalled(const TrackingHandlerKey& key) {
    return std::any_of(Trackers().begin(), Trackers().end(),
                       [&](const auto& h) { return h.proc == key.proc && h.window == key.window; });
}

OSErr CallReceiveHandlers(WindowRef window, DragRef drag) {
    // A handler installed with null is still told the actual window. The first noErr ends the
    // walk; any other result passes the drop on.
    for (const auto& h : HandlersFor(Receivers(), window))
        if (h.proc(window, h.refCon, drag) == noErr) return noErr;
    return dragNotAcceptedErr;
}

} // namespace carbon_internal
