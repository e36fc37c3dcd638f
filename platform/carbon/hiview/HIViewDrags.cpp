// Drags over a window's views: the view under the mouse that tracks drags
// hears the drag come, move, go and drop.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"

namespace {

using carbon_internal::IsView;

// The accepts result is true only when the handler returned noErr and also set the would-accept
// parameter to true. Callers that pass no pointer, as for leave, within and receive, get just the
// handler's status.
OSStatus SendDrag(ControlRef view, UInt32 kind, DragRef drag, bool* accepts = nullptr) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamDragRef, typeDragRef, sizeof drag, &drag);
    OSStatus status = carbon_internal::SendViewEvent(view, event);
    if (accepts) {
        // Starts false so that a handler which takes the event but never sets the parameter counts
        // as refusing the drag.
        Boolean would = false;
        GetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, nullptr, sizeof would, nullptr,
                          &would);
        *accepts = status == noErr && would;
    }
    ReleaseEvent(event);
    return status;
}

// The deepest view under the point that tracks drags, climbing from the view
// hit to its superviews.
ControlRef TrackerAt(WindowRef window, Point where) {
    ControlRef hit = FindControlUnderMouse(where, window, nullptr);
    // A disabled view is passed over like one that does not track, so an enabled tracking
    // superview behind it can still take the drag.
    for (ControlRef v = hit; v; v = v->hi.superview)
        if (v->hi.dragTracking && HIViewIsEnabled(v, nullptr)) return v;
    return nullptr;
}

// The current view is forgotten before its leave event goes out, so code run by the handler
// already finds the window with no drag view. With no current view nothing is sent.
void Leave(WindowViews& views, DragRef drag) {
    if (ControlRef old = views.dragView) {
        views.dragView = nullptr;
        SendDrag(old, kEventControlDragLeave, drag);
    }
}

} // namespace

OSStatus SetControlDragTrackingEnabled(ControlRef theControl, Boolean tracks) {
    if (!IsView(theControl)) return paramErr;
    theControl->hi.dragTracking = tracks;
    return noErr;
}

OSStatus IsControlDragTrackingEnabled(ControlRef theControl, Boolean* tracks) {
    if (!IsView(theControl) || !tracks) return paramErr;
    *tracks = theControl->hi.dragTracking;
    return noErr;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef theWindow, Boolean tracks) {
    if (!theWindow) return paramErr;
    carbon_internal::MakeWindowViews(theWindow).automaticDragTracking = tracks;
    return noErr;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef theWindow, Boolean* tracks) {
    if (!theWindow || !tracks) return paramErr;
    // A window with no view record is reported as not tracking, and asking does not make a record
    // for it.
    WindowViews* views = carbon_internal::FindWindowViews(theWindow);
    *tracks = views && views->automaticDragTracking;
    return noErr;
}

OSStatus HandleControlDragTracking(WindowRef inWindow, DragTrackingMessage inMessage, DragRef inDrag, Point inWhere) {
    if (!inWindow) return paramErr;
    WindowViews& views = carbon_internal::MakeWindowViews(inWindow);
    if (inMessage == kDragTrackingLeaveWindow || inMessage == kDragTrackingLeaveHandler) {
        // Forgetting the refusal here lets the same view be asked afresh when the drag returns to
        // the window.
        views.dragRefused = nullptr;
        Leave(views, inDrag);
        return noErr;
    }
    if (inMessage == kDragTrackingEnterHandler) return noErr;
    ControlRef tracker = TrackerAt(inWindow, inWhere);
    // A view that refused the drag is not told of it again until the drag
    // comes back to it.
    if (tracker && tracker == views.dragRefused) return dragNotAcceptedErr;
    views.dragRefused = nullptr;
    // Say the drag goes from A, which accepted, to B, which refuses: A hears leave, B hears enter,
    // dragView becomes null and dragRefused becomes B. Going back to A clears the refusal and
    // sends A a new enter. When no view tracks at the point, A still hears leave and the drag is
    // reported as not accepted.
    if (tracker != views.dragView) {
        Leave(views, inDrag);
        bool accepts = false;
        if (tracker) SendDrag(tracker, kEventControlDragEnter, inDrag, &accepts);
        views.dragView = accepts ? tracker : nullptr;
        views.dragRefused = accepts ? nullptr : tracker;
        return accepts ? noErr : dragNotAcceptedErr;
    }
    // Reached with both pointers null, when the mouse is over no tracking view and was over none
    // before.
    if (!views.dragView) return dragNotAcceptedErr;
    // The status is ignored: the answer given at enter stands for as long as the drag stays over
    // the view.
    SendDrag(views.dragView, kEventControlDragWithin, inDrag);
    return noErr;
}

OSStatus HandleControlDragReceive(WindowRef inWindow, DragRef inDrag, Point inWhere) {
    if (!inWindow) return paramErr;
    WindowViews& views = carbon_internal::MakeWindowViews(inWindow);
    ControlRef tracker = TrackerAt(inWindow, inWhere);
    // Only the view that accepted the enter may get the drop, so a drop at a point whose tracker
    // was never entered, or refused, is turned down without an event.
    if (!tracker || tracker != views.dragView) return dragNotAcceptedErr;
    OSStatus status = SendDrag(tracker, kEventControlDragReceive, inDrag);
    return status == eventNotHandledErr ? dragNotAcceptedErr : status;
}
