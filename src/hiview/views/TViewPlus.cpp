/*
 * Extends the basic view with a settable kind, drag and drop feedback, interception of clicks
 * meant for subviews, and command sending. Initialize installs a second event handler beside the
 * inherited one and then calls InitializeSelf, the hook for subclasses. Accepting drags also
 * brings in a small helper subview that is kept in front of the others. The drag operations share
 * the highlight flag, insertion mark and current drag, which PostDraw and InsideAutoScrollArea
 * read, and a static count of entered drags that WaitForDragLeaveHandlerCalls watches.
 */
#include "src/hiview/views/TViewPlus.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/CreateTView.h"
#include "src/hiview/attachments/HIMouseTrackingAttachment.h"
#include "src/hiview/events/HIViewEvents.h"
#include "src/hiview/views/TPostDrawEnablerView.h"
#include "src/hiview/views/UHIView.h"

#include <cstring>

#include <iterator>

namespace {

constexpr EventTypeSpec kViewPlusEvents[] = {
    {kEventClassControl, kEventControlInterceptSubviewClick},
    {kEventClassControl, kEventControlAddedSubControl},
    {kEventClassControl, kEventControlVisibilityChanged},
};

} // namespace

TViewPlus::TViewPlus(HIViewRef view) : TView(view), fHandler(this, &TViewPlus::HandleViewPlusEventsNonVirtual) {}

// Removes the handler before the retained click is released, so no further event can store a new
// one.
TViewPlus::~TViewPlus() {
    fHandler.Remove();
    ForgetLastClick();
}

ControlKind TViewPlus::GetKind() { return ControlKind{fKindSignature, fKindCode}; }

// Bits from SetAdditionalBehaviors count only if they are set before the platform asks, which it
// does with kEventControlInitialize.
UInt32 TViewPlus::GetBehaviors() {
    return TView::GetBehaviors() | kControlSupportsDragAndDrop | fAdditionalBehaviors;
}

// Hands out this object's address under a private tag, so code holding only the view reference can
// reach the object. A wrong size gets paramErr, for which DispatchData reports no needed size. The
// pointer carries no ownership and is valid only as long as the view.
OSStatus TViewPlus::GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) {
    if (tag != kThisTag) return TView::GetData(tag, part, size, outSize, buffer);
    TViewPlus* self = this;
    if (size != Size(sizeof self)) return paramErr;
    std::memcpy(buffer, &self, sizeof self);
    *outSize = sizeof self;
    return noErr;
}

OSStatus TViewPlus::Initialize(TCarbonEvent& event) {
    OSStatus status = TView::Initialize(event);
    if (status != noErr) return status;
    // Installed before InitializeSelf, so subviews added there are already noticed by
    // AddedSubControl.
    fHandler.Install(GetEventTarget(), std::size(kViewPlusEvents), kViewPlusEvents);
    InitializeSelf(event);
    return noErr;
}

void TViewPlus::InitializeSelf(TCarbonEvent&) {}

OSStatus TViewPlus::ActivateInterface(Interface interface) {
    OSStatus status = TView::ActivateInterface(interface);
    if (status != noErr) return status;
    if (interface == kDragAndDrop) {
        IDropArea(GetOwner(), false);
        FailOSErr(SetControlDragTrackingEnabled(GetViewRef(), true));
        // Accepting drags implies the enabler; DectivateInterface can take it away again
        // separately.
        ActivateInterface(kPostDrawEnabler);
    } else if (interface == kMouseTracking) {
        // Looks for an attachment by signature first, so activating mouse tracking again does not
        // add a second one.
        if (!HIViewAttachment::GetHIViewAttachmentFromControlBySignature(GetCHIView(),
                                                                          HIMouseTrackingAttachment::kSignature))
            new HIMouseTrackingAttachment(GetCHIView(), this, nullptr);
    } else if (interface == kPostDrawEnabler) {
        AddPostDrawEnabler();
    }
    return noErr;
}

OSStatus TViewPlus::DectivateInterface(Interface interface) {
    if (interface != kPostDrawEnabler) return paramErr;
    CHIView enabler = GetCHIView().FindSubviewByIDFlat(kPostDrawEnablerID, false);
    if (!enabler.IsNull()) {
        // The creation reference keeps the enabler alive through the removal, so the release has
        // to come last.
        enabler.RemoveFromSuperview();
        // The creation reference, which the view kept while it was in here.
        CFRelease(enabler.Get());
    }
    return noErr;
}

void TViewPlus::AddPostDrawEnabler() {
    CHIView enabler = CreateTView<TPostDrawEnablerView>(CGRectMake(0, 0, 1, 1), nullptr);
    CHIView self = GetCHIView();
    self.AddSubview(enabler);
    enabler.SetHIViewID(kPostDrawEnablerID);
    enabler.Show();
    enabler.Bind(16, 16, self);
    // Views higher in the order draw later, so the enabler draws after its siblings.
    enabler.SetZOrder(kHIViewZOrderAbove);
}

// Turns exceptions into status codes before they can reach the toolbox: an LException gives its
// own code, anything else counts as not handled.
OSStatus TViewPlus::HandleViewPlusEventsNonVirtual(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    try {
        return HandleViewPlusEvents(callRef, event);
    } catch (const LException& e) {
        return e.GetErrorCode();
    } catch (...) {
        return eventNotHandledErr;
    }
}

OSStatus TViewPlus::HandleViewPlusEvents(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
    switch (event.GetKind()) {
    case kEventControlInterceptSubviewClick:
        InterceptClick(callRef, event);
        // The subview still gets the click.
        return eventNotHandledErr;
    case kEventControlAddedSubControl:
        return AddedSubControl(callRef, event);
    case kEventControlVisibilityChanged:
        return VisibilityChanged(callRef, event);
    default:
        return eventNotHandledErr;
    }
}

// Calls InterceptSubviewClick once for a mouse event even if it is offered twice in a row. The
// first offer remembers the event; the second finds it, forgets it and returns. The mouse event is
// taken from the parameter or, if that is absent, is the intercept event itself.
void TViewPlus::InterceptClick(EventHandlerCallRef callRef, TCarbonEvent& event) {
    EventRef mouse = nullptr;
    OSStatus status = event.GetParameter(kEventParamEventRef, typeEventRef, sizeof mouse, &mouse);
    if (status == eventParameterNotFoundErr)
        mouse = event.GetEventRef();
    else if (status != noErr || !mouse)
        return;
    if (mouse == fLastInterceptedClick) {
        ForgetLastClick();
        return;
    }
    // Guards against re-entry: the hook may cause the same event to arrive again before it has
    // been remembered.
    if (!fClicksInProgress.Includes(mouse)) {
        fClicksInProgress.Add(mouse);
        try {
            TCarbonEvent mouseEvent(mouse);
            InterceptSubviewClick(callRef, mouseEvent);
        } catch (...) {
        }
        fClicksInProgress.Remove(mouse);
    }
    ForgetLastClick();
    // Retaining does more than keep the event alive: its address cannot be reused for a new event,
    // which the comparison above would mistake for the old one.
    fLastInterceptedClick = RetainEvent(mouse);
}

void TViewPlus::ForgetLastClick() {
    if (fLastInterceptedClick) ReleaseEvent(fLastInterceptedClick);
    fLastInterceptedClick = nullptr;
}

OSStatus TViewPlus::InterceptSubviewClick(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

OSStatus TViewPlus::AddedSubControl(EventHandlerCallRef, TCarbonEvent&) {
    KeepPostDrawEnablerInFront();
    return eventNotHandledErr;
}

// A newly added subview may land above the enabler, so it is raised again each time. Failures are
// swallowed, as adding the subview must not fail because of it.
void TViewPlus::KeepPostDrawEnablerInFront() {
    try {
        CHIView enabler = GetCHIView().FindSubviewByIDFlat(kPostDrawEnablerID, false);
        if (!enabler.IsNull()) enabler.SetZOrder(kHIViewZOrderAbove);
    } catch (...) {
    }
}

OSStatus TViewPlus::VisibilityChanged(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

bool TViewPlus::ViewIsReallyVisible() { return GetCHIView().ReallyVisible(); }

void TViewPlus::SetAdditionalBehaviors(UInt32 bits) { fAdditionalBehaviors |= bits; }

bool TViewPlus::CanReceiveDrags() { return IsEnabled(); }

// The highlight goes first so that the insertion mark lies on top. A mark of 0 means there is
// none.
void TViewPlus::PostDraw(RgnHandle region, CGContextRef context) {
    if (fDragHighlighted) DrawDragHilite(region, context);
    if (fInsertionMark != 0) DrawDragInsertionMark(region, context, fInsertionMark);
}

void TViewPlus::DrawDragHilite(RgnHandle, CGContextRef context) {
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0.3f, 0.6f, 0.8f, 0.4f);
    CGContextSetLineWidth(context, 8);
    // A stroke is centred on its path, so an inset of 4 keeps the 8-wide line inside: in a view
    // 100 wide it covers 0 to 8 and 92 to 100.
    CGContextStrokeRect(context, CGRectInset(Bounds(), 4, 4));
    CGContextRestoreGState(context);
}

void TViewPlus::DrawDragInsertionMark(RgnHandle, CGContextRef, SInt32) {}

// --- Drag and drop

int TViewPlus::sDragCount = 0;

bool TViewPlus::DragEnter(DragRef drag) {
    if (!CanReceiveDrags()) return false;
    SetDragWindow(GetOwner());
    if (!DragIsAcceptable(drag)) return false;
    fDragHighlighted = true;
    fCurrentDrag = drag;
    Invalidate();
    // Counted only for accepted drags; DragLeave takes it back.
    ++sDragCount;
    return true;
}

bool TViewPlus::DragWithin(DragRef drag) {
    InsideDropArea(drag);
    return true;
}

void TViewPlus::TrackInsertionPoint(DragRef drag) {
    SInt32 position = SInt32(FindInsertionPosition(drag));
    // Redraws only when the position changes, as this may be called repeatedly during a drag.
    if (position == fInsertionMark) return;
    fInsertionMark = position;
    Invalidate();
}

bool TViewPlus::DragLeave(DragRef) {
    fInsertionMark = 0;
    fDragHighlighted = false;
    fCurrentDrag = nullptr;
    Invalidate();
    --sDragCount;
    return true;
}

OSStatus TViewPlus::DragReceive(DragRef drag) {
    try {
        DoDragReceive(drag);
    } catch (const LException& e) {
        return OSStatus(e.GetErrorCode());
    } catch (...) {
        return dragNotAcceptedErr;
    }
    // The current drag, the insertion mark and the count are not reset here but in DragLeave.
    fDragHighlighted = false;
    Invalidate();
    return noErr;
}

// Sends a drop command to this view's own target, where it can arrive in ProcessCommand. The event
// carries the addresses of the view and the data, not copies, so the sender must keep the data
// alive during the call.
void TViewPlus::DropData(CDropData* data) {
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    if (!event.GetEventRef()) return;
    HICommandExtended command{};
    command.attributes = kHICommandFromControl;
    command.commandID = kDropCommand;
    command.source.control = GetViewRef();
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    TViewPlus* self = this;
    event.SetParameter(kViewParam, kViewParamType, sizeof self, &self);
    event.SetParameter(kDropDataParam, kDropDataParamType, sizeof data, &data);
    SendEventToEventTarget(event, GetEventTarget());
}

bool TViewPlus::InsideAutoScrollArea(DragRef drag, Point global) {
    if (!drag || drag != fCurrentDrag || !ViewIsReallyVisible()) return false;
    CGPoint local = GlobalPointToView(global);
    return CGRectContainsPoint(Bounds(), local);
}

void TViewPlus::WaitForDragLeaveHandlerCalls() {
    EventRecord event;
    // Peeks at events without removing them, and gives up after 15 rounds so that a missing leave
    // event cannot block forever.
    for (int i = 0; i < 15 && sDragCount != 0; ++i) EventAvail(0, &event);
}

CGPoint TViewPlus::GetViewDragMouse(DragRef drag) {
    Point mouse{}, pinned{};
    GetDragMouse(drag, &mouse, &pinned);
    return GlobalPointToView(mouse);
}

CGPoint TViewPlus::GetViewMouse() {
    Point mouse{};
    GetMouse(&mouse);
    return GlobalPointToView(mouse);
}

CGPoint TViewPlus::GlobalPointToView(Point globalPoint) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    WindowRef owner = GetOwner();
    Rect savedBounds{};
    if (owner) {
        SetPortWindowPort(owner);
        GetPortBounds(GetWindowPort(owner), &savedBounds);
        // With the origin at 0, 0 local coordinates count from the window port's corner: for a
        // port at global 100, 200 the point 130, 260 becomes 30, 60.
        SetOrigin(0, 0);
    }
    Point local = globalPoint;
    GlobalToLocal(&local);
    // SetOrigin acts on the current port, so the origin must be restored before the port is
    // switched back.
    if (owner) SetOrigin(savedBounds.left, savedBounds.top);
    SetPort(savedPort);
    return UHIView::ConvertFromContentView(CGPointMake(local.h, local.v), GetCHIView());
}

void TViewPlus::SetKind(OSType signature, OSType code) {
    fKindSignature = signature;
    fKindCode = code;
}

void TViewPlus::SendCommand(UInt32 commandID) {
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    if (!event.GetEventRef()) return;
    HICommandExtended command{};
    command.attributes = kHICommandFromControl;
    command.commandID = commandID;
    command.source.control = GetViewRef();
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, GetEventTarget());
}

ThemeDrawState TViewPlus::GetCurrentThemeDrawState() const {
    return IsActive() ? kThemeStateActive : kThemeStateInactive;
}

OSStatus TViewPlus::RegisterTViewPlusClass(CFStringRef classID, TViewConstructProc constructProc) {
    return RegisterSubclass(classID, constructProc);
}
