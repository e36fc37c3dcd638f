/*
 * Answers the scrollable events of a system scroll view by reading and moving the frame of one
 * held subview. A subview added to the container gets a broadcaster; when its bounds change, the
 * message comes back to ListenToMessage, which tells the superview that the scroll values are
 * stale. fInScroll marks moves the scroll view asked for itself, so these are not reported back.
 * Drawing, hits, tracking and drags go on to the held view if it is a TScrollingView, and get
 * neutral answers if not.
 */
#include "src/hiview/views/TScrollContainerView.h"

#include "base/MacErrors.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/events/HIViewBroadcaster.h"
#include "src/hiview/views/TPostDrawEnablerView.h"
#include "src/hiview/views/TScrollingView.h"

#include <algorithm>
#include <iterator>

namespace {

// The two control events keep fScrollingSubView in step with the view tree. A kind added here
// needs a branch in HandleScrollableEvent too, or it ends there as not handled.
constexpr EventTypeSpec kScrollableEvents[] = {
    {kEventClassScrollable, kEventScrollableGetInfo},
    {kEventClassScrollable, kEventScrollableScrollTo},
    {kEventClassControl, kEventControlAddedSubControl},
    {kEventClassControl, kEventControlRemovingSubControl},
};

CGFloat Negated(CGFloat value) { return value == 0 ? 0 : -value; }

} // namespace

TScrollContainerView::TScrollContainerView(HIViewRef view)
    : TContainerView(view), fScrollHandler(this, &TScrollContainerView::HandleScrollableEventNotVirtual) {
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
    fScrollHandler.Install(GetEventTarget(), std::size(kScrollableEvents), kScrollableEvents);
}

TScrollContainerView::~TScrollContainerView() {
    // Events stop first, so none reaches an object half taken down. In a destructor the virtual
    // call below runs this class's own ForgetScrollingSubView, not a subclass's.
    fScrollHandler.Remove();
    if (!fScrollingSubView.IsNull()) ForgetScrollingSubView();
}

void TScrollContainerView::InitializeSelf(TCarbonEvent& event) {
    TContainerView::InitializeSelf(event);
    ActivateInterface(kDragAndDrop);
}

// No C++ exception may run out through the Carbon event dispatcher, so the virtual handler is
// called from inside this one. An LException gives its own code; anything else counts as not
// handled.
OSStatus TScrollContainerView::HandleScrollableEventNotVirtual(EventHandlerCallRef callRef, EventRef event) {
    try {
        return HandleScrollableEvent(callRef, event);
    } catch (const LException& e) {
        return OSStatus(e.GetErrorCode());
    } catch (...) {
        return eventNotHandledErr;
    }
}

OSStatus TScrollContainerView::HandleScrollableEvent(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    if (event.GetClass() == kEventClassControl) {
        if (event.GetKind() == kEventControlAddedSubControl) return AdoptSubview(event);
        if (event.GetKind() == kEventControlRemovingSubControl) return SubviewLeaving(event);
    } else if (event.GetClass() == kEventClassScrollable) {
        if (event.GetKind() == kEventScrollableGetInfo) return ScrollableGetInfo(callRef, event);
        if (event.GetKind() == kEventScrollableScrollTo) return ScrollableScrollTo(callRef, event);
    }
    return eventNotHandledErr;
}

// The newest subview wins: with A held, adding B takes the listener off A and holds B, while A
// stays in the tree.
OSStatus TScrollContainerView::AdoptSubview(TCarbonEvent& event) {
    ControlRef added = nullptr;
    event.GetParameter(kEventParamControlSubControl, &added);
    CHIView subview(added);
    // The drop hilite's helper view, added when drags were turned on, is no
    // content.
    if (subview.IsNull() || GetTViewFromControl<TPostDrawEnablerView>(subview, false)) return noErr;
    if (!fScrollingSubView.IsNull()) ForgetScrollingSubView();
    fScrollingSubView = subview;
    // Not kept in a field: ForgetScrollingSubView finds it again on the subview by its signature.
    auto* broadcaster = new HIViewBroadcaster(subview, kSizeChangedMessage);
    broadcaster->AddListener(this);
    broadcaster->AddOneType(kEventClassControl, kEventControlBoundsChanged);
    return noErr;
}

OSStatus TScrollContainerView::SubviewLeaving(TCarbonEvent& event) {
    ControlRef leaving = nullptr;
    event.GetParameter(kEventParamControlSubControl, &leaving);
    // No remaining subview is taken up in place of the one that leaves.
    if (leaving && leaving == fScrollingSubView.Get()) ForgetScrollingSubView();
    return noErr;
}

void TScrollContainerView::ForgetScrollingSubView() {
    if (fScrollingSubView.IsNull()) return;
    auto* broadcaster = dynamic_cast<HIViewBroadcaster*>(HIViewAttachment::GetHIViewAttachmentFromControlBySignature(
        fScrollingSubView, HIViewBroadcaster::kSignature));
    if (broadcaster) broadcaster->RemoveListener(this);
    fScrollingSubView = CHIView::Null;
}

CHIView TScrollContainerView::GetScrollingSubView() { return fScrollingSubView; }

// Null when nothing is held or the held view is of another class, so callers test it.
TScrollingView* TScrollContainerView::GetScrollingViewObject() {
    return GetTViewFromControl<TScrollingView>(fScrollingSubView, false);
}

// With a held view of 200 by 1000 at origin (0, -40) in a container of 200 by 300, the answers are
// image 200 by 1000, view 200 by 300 and origin (0, 40).
OSStatus TScrollContainerView::ScrollableGetInfo(EventHandlerCallRef, TCarbonEvent& event) {
    event.SetParameter(kEventParamImageSize, GetScrollableImageSize());
    event.SetParameter(kEventParamViewSize, GetScrollableViewSize());
    event.SetParameter(kEventParamLineSize, GetScrollableLineSize());
    event.SetParameter(kEventParamOrigin, GetScrollableOrigin());
    return noErr;
}

OSStatus TScrollContainerView::ScrollableScrollTo(EventHandlerCallRef, TCarbonEvent& event) {
    if (fScrollingSubView.IsNull()) return eventNotHandledErr;
    HIRect frame = fScrollingSubView.Frame();
    OSStatus status = event.GetParameter(kEventParamOrigin, &frame.origin);
    if (status != noErr) return status;
    // Positions below zero are held at 0, then negated: a request for (-5, 120) puts the frame at
    // (0, -120). The size stays as read above.
    frame.origin.x = Negated(std::max<CGFloat>(frame.origin.x, 0));
    frame.origin.y = Negated(std::max<CGFloat>(frame.origin.y, 0));
    // SetFrame sets off the bounds message, which ListenToMessage must drop during a scroll. The
    // old value is put back, not false, so a scroll inside a scroll leaves the outer one marked;
    // the catch does it too, or a failure would silence later size changes.
    bool wasInScroll = fInScroll;
    fInScroll = true;
    try {
        fScrollingSubView.SetFrame(frame);
    } catch (...) {
        fInScroll = wasInScroll;
        throw;
    }
    fInScroll = wasInScroll;
    return status;
}

HISize TScrollContainerView::GetScrollableImageSize() {
    return fScrollingSubView.IsNull() ? CGSizeZero : fScrollingSubView.Frame().size;
}

HISize TScrollContainerView::GetScrollableViewSize() { return Frame().size; }

HISize TScrollContainerView::GetScrollableLineSize() {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->GetScrollableLineSize() : CGSizeMake(16, 16);
}

HIPoint TScrollContainerView::GetScrollableOrigin() {
    if (fScrollingSubView.IsNull()) return CGPointZero;
    HIPoint origin = fScrollingSubView.Frame().origin;
    return CGPointMake(Negated(origin.x), Negated(origin.y));
}

void TScrollContainerView::ListenToMessage(SInt32 message, void*) {
    if (message != kSizeChangedMessage || fInScroll) return;
    CHIView superview = GetCHIView().GetSuperview();
    if (superview.IsNull()) return;
    EventRef changed = nullptr;
    if (CreateEvent(nullptr, kEventClassScrollable, kEventScrollableInfoChanged, GetCurrentEventTime(),
                    kEventAttributeUserEvent, &changed) != noErr)
        return;
    // The event carries no values; the scroll view fetches them through ScrollableGetInfo. Sending
    // does not take over the reference, so it is released here.
    SendEventToEventTarget(changed, superview.GetEventTarget());
    ReleaseEvent(changed);
}

void TScrollContainerView::Draw(RgnHandle region, CGContextRef context) {
    if (TScrollingView* object = GetScrollingViewObject())
        object->DrawScrollContainerBackground(region, context, Bounds());
    TContainerView::Draw(region, context);
}

ControlPartCode TScrollContainerView::HitTest(const CGPoint& point) {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->ScrollingViewHitTest(point) : ControlPartCode(kControlNoPart);
}

OSStatus TScrollContainerView::Track(TCarbonEvent& event, ControlPartCode* part) {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->ScrollingViewTrack(event, part) : OSStatus(eventNotHandledErr);
}

bool TScrollContainerView::DragEnter(DragRef drag) {
    TScrollingView* object = GetScrollingViewObject();
    if (!object) return false;
    bool accepted = object->ScrollingViewDragEnter(drag);
    // Redraws only when the hilite changes.
    if (accepted != IsDragHighlighted()) {
        SetDragHighlighted(accepted);
        Invalidate();
    }
    return accepted;
}

bool TScrollContainerView::DragWithin(DragRef drag) {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->ScrollingViewDragWithin(drag) : false;
}

bool TScrollContainerView::DragLeave(DragRef drag) {
    TScrollingView* object = GetScrollingViewObject();
    bool result = object ? object->ScrollingViewDragLeave(drag) : false;
    // Cleared even without a held object, as the view may have left during the drag.
    if (IsDragHighlighted()) {
        SetDragHighlighted(false);
        Invalidate();
    }
    return result;
}

OSStatus TScrollContainerView::DragReceive(DragRef drag) {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->ScrollingViewDragReceive(drag) : OSStatus(eventNotHandledErr);
}

bool TScrollContainerView::CanReceiveDrags() {
    TScrollingView* object = GetScrollingViewObject();
    return object ? object->ScrollingViewCanReceiveDrags() : false;
}
