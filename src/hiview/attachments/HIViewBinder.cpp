/*
 * Moves or resizes a view in answer to bounds changes of its window or of an anchor view. BindView
 * updates or replaces the binder, and the constructor chooses which event target fParentHandler
 * listens to. From there ProcessParentEvent filters the events, Resize reads the old and new
 * bounds, and FollowAnchor or FollowParent adjusts a copy of the frame that is then set on the
 * view. The base class's own handler still deals with the view's disposal.
 */
#include "src/hiview/attachments/HIViewBinder.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/WindowEvents.h"
#include "src/foundation/core/Fail.h"

#include <iterator>

namespace {

// How far one extent moved; the platform's extents are 16-bit.
SInt16 Difference(SInt16 previousExtent, SInt16 currentExtent) { return SInt16(currentExtent - previousExtent); }

bool IsContentView(const CHIView& view) {
    return !view.IsNull() && view.GetHIViewID() == THIViewID(kHIViewWindowContentID);
}

// The anchor's going is heard too: its handlers go with it, and ours must not
// be removed a second time later.
constexpr EventTypeSpec kAnchorEvents[] = {
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlDispose},
};

} // namespace

HIViewBinder* HIViewBinder::BindView(const CHIView& view, SInt32 bindFlags, SInt32 growFlags, const CHIView& anchor) {
    auto* existing = dynamic_cast<HIViewBinder*>(GetHIViewAttachmentFromControlBySignature(view, kSignature));
    // Without a new anchor the present binder keeps its handler and any anchor it already follows.
    if (existing && anchor.IsNull()) {
        existing->SetFlags(bindFlags, growFlags);
        return existing;
    }
    delete existing;
    return new HIViewBinder(view, bindFlags, growFlags, anchor);
}

HIViewBinder::HIViewBinder(const CHIView& view, SInt32 bindFlags, SInt32 growFlags, const CHIView& anchor)
    : HIViewAttachment(view, kSignature), fParentHandler(this, &HIViewBinder::ProcessParentEvent),
      fHasAnchor(!anchor.IsNull()) {
    SetFlags(bindFlags, growFlags);
    CHIView reference = fHasAnchor ? anchor : view.GetSuperview();
    WindowRef owner = view.GetOwner();
    // A view not yet in a window can only follow its anchor.
    if (owner && (IsContentView(reference) || !view.OwnerIsCompositing()) && !view.OwnerIsSheet())
        FailOSErr(fParentHandler.Install(GetWindowEventTarget(owner), kEventClassWindow, kEventWindowBoundsChanged));
    else if (fHasAnchor)
        FailOSErr(fParentHandler.Install(reference.GetEventTarget(), std::size(kAnchorEvents), kAnchorEvents));
}

void HIViewBinder::SetFlags(SInt32 bindFlags, SInt32 growFlags) {
    fBindFlags = bindFlags;
    // The grow bits have the values of the bottom and right bind bits, so -1 with kBindBottom also
    // sets kGrowHeight.
    fGrowFlags = growFlags == -1 ? bindFlags : growFlags;
}

OSStatus HIViewBinder::ProcessParentEvent(EventHandlerCallRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    if (event.GetClass() == kEventClassControl && event.GetKind() == kEventControlDispose) {
        fParentHandler.Remove();
        return eventNotHandledErr;
    }
    // A view that no longer has a window has nothing to follow, so the binder ends itself; nothing
    // after the delete may touch a member.
    if (!GetView().GetOwner()) {
        delete this;
        return eventNotHandledErr;
    }
    UInt32 attributes = 0;
    event.GetParameter(kEventParamAttributes, &attributes);
    bool sizeChanged = attributes & kWindowBoundsChangeSizeChanged;
    try {
        // A window that is merely dragged leaves its views in place, but an anchor's move counts
        // even at the same size.
        if (event.GetClass() == kEventClassWindow ? sizeChanged : (fHasAnchor || sizeChanged)) Resize(event);
    } catch (...) {
        // The view stays where it was.
    }
    return eventNotHandledErr;
}

void HIViewBinder::Resize(TCarbonEvent& event) {
    Rect previous{}, current{};
    event.GetParameter(kEventParamPreviousBounds, &previous);
    event.GetParameter(kEventParamCurrentBounds, &current);
    CHIView view = GetView();
    HIRect frame = view.Frame();
    if (fHasAnchor)
        FollowAnchor(frame, previous, current);
    else
        FollowParent(frame, previous, current);
    // This must come before SetFrame, because EraseOldFrame reads the frame the view still has.
    if (!view.OwnerIsCompositing()) EraseOldFrame();
    view.SetFrame(frame);
}

// An anchor whose top goes from 50 to 70 moves the view down 20, or up 20 with
// kBindOppositeToAnchor; the view's size stays.
void HIViewBinder::FollowAnchor(HIRect& frame, const Rect& previous, const Rect& current) const {
    int sign = (fBindFlags & kBindOppositeToAnchor) ? -1 : 1;
    frame.origin.y += sign * (current.top - previous.top);
    frame.origin.x += sign * (current.left - previous.left);
}

// Only the change in extent counts: a parent growing from 300 to 340 high gives dv 40. kBindBottom
// with kGrowHeight moves the view down 40 at the same height, kGrowHeight alone makes it 40
// taller, and kBindCenterVertically adds 20 to its top.
void HIViewBinder::FollowParent(HIRect& frame, const Rect& previous, const Rect& current) const {
    SInt16 dv = Difference(SInt16(previous.bottom - previous.top), SInt16(current.bottom - current.top));
    if (dv != 0) {
        if (fBindFlags & kBindBottom) {
            frame.origin.y += dv;
            if (!(fGrowFlags & kGrowHeight)) frame.size.height -= dv;
        } else if (fGrowFlags & kGrowHeight) {
            frame.size.height += dv;
        }
        if (fBindFlags & kBindCenterVertically) frame.origin.y += dv / 2;
    }
    SInt16 dh = Difference(SInt16(previous.right - previous.left), SInt16(current.right - current.left));
    if (dh != 0) {
        if (fBindFlags & kBindRight) {
            frame.origin.x += dh;
            if (!(fGrowFlags & kGrowWidth)) frame.size.width -= dh;
        } else if (fGrowFlags & kGrowWidth) {
            frame.size.width += dh;
        }
        if (fBindFlags & kBindCenterHorizontally) frame.origin.x += dh / 2;
    }
}

void HIViewBinder::EraseOldFrame() const {
    CHIView view = GetView();
    // The area reaches two units past the frame on each side, so 10 to 60 becomes 8 to 62.
    HIRect frame = CGRectInset(view.Frame(), -2, -2);
    Rect area{SInt16(CGRectGetMinY(frame)), SInt16(CGRectGetMinX(frame)), SInt16(CGRectGetMaxY(frame)),
              SInt16(CGRectGetMaxX(frame))};
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPortWindowPort(view.GetOwner());
    EraseRect(&area);
    SetPort(saved);
}
