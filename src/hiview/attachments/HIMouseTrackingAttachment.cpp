/*
 * Keeps a Carbon mouse tracking region in step with a view and passes enter and exit events to a
 * target. The constructor creates the region from the view's frame, and
 * ControlPositionOrClipChanged rebuilds it through the same GetMouseTrackingRgn. The mouse events
 * arrive at the view's own event target, where ProcessOtherEvent sorts them and hands those of its
 * own region to the two handlers. The target is not owned, and fData goes back to it untouched
 * with the region and mouse calls.
 */
#include "src/hiview/attachments/HIMouseTrackingAttachment.h"

#include "carbon/drawing/QuickDraw.h"
#include "src/hiview/views/StRegion.h"
#include "src/hiview/views/StWindowPortAtOrigin.h"

SInt32 HIMouseTrackingAttachment::sRegionCounter = 0;

HIMouseTrackingAttachment::HIMouseTrackingAttachment(const CHIView& view, CMouseTrackingTarget* target, void* data)
    : HIClipWatcherAttachment(view, kSignature), fTarget(target), fData(data) {
    AddOneType(kEventClassMouse, kEventMouseEntered);
    AddOneType(kEventClassMouse, kEventMouseExited);
    AddOneType(kEventClassControl, kEventControlBoundsChanged);
    StRegion region;
    GetMouseTrackingRgn(region);
    // The counter gives regions that share the signature distinct ids: the first gets 0, the
    // second 1.
    MouseTrackingRegionID id{kSignature, sRegionCounter++};
    if (CreateMouseTrackingRegion(view.GetOwner(), region, nullptr, kMouseTrackingOptionsStandard, id, nullptr,
                                  view.GetEventTarget(), &fTrackingRegion) != noErr)
        fTrackingRegion = nullptr;
    // A window that goes drops its regions; ours must outlive it until the
    // view goes, since the view's last events still reach us.
    if (fTrackingRegion) RetainMouseTrackingRegion(fTrackingRegion);
}

HIMouseTrackingAttachment::~HIMouseTrackingAttachment() {
    if (!fTrackingRegion) return;
    // Our hold and the creation reference.
    ReleaseMouseTrackingRegion(fTrackingRegion);
    ReleaseMouseTrackingRegion(fTrackingRegion);
}

OSStatus HIMouseTrackingAttachment::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() == kEventClassControl && event.GetKind() == kEventControlBoundsChanged) {
        ControlPositionOrClipChanged();
        return eventNotHandledErr;
    }
    if (event.GetClass() != kEventClassMouse) return HIClipWatcherAttachment::ProcessOtherEvent(callRef, event);
    MouseTrackingRef region = nullptr;
    event.GetParameter(kEventParamMouseTrackingRef, typeMouseTrackingRef, sizeof region, &region);
    // Another region may report to the same view, so an event counts only if it names this one; a
    // missing parameter leaves null and is refused.
    if (!region || region != fTrackingRegion) return eventNotHandledErr;
    if (event.GetKind() == kEventMouseEntered)
        HandleMouseEntered(callRef, event);
    else if (event.GetKind() == kEventMouseExited)
        HandleMouseExited(callRef, event);
    return eventNotHandledErr;
}

void HIMouseTrackingAttachment::ControlPositionOrClipChanged() {
    HIClipWatcherAttachment::ControlPositionOrClipChanged();
    if (!fTrackingRegion) return;
    StWindowPortAtOrigin port(GetView().GetOwner());
    StRegion region;
    GetMouseTrackingRgn(region);
    ChangeMouseTrackingRegion(fTrackingRegion, region, nullptr);
}

// A frame at x 10, y 20, 100 wide and 30 high gives top 20, left 10, bottom 50, right 110;
// fractions are cut off. The target then gets the filled region and may reshape it.
void HIMouseTrackingAttachment::GetMouseTrackingRgn(RgnHandle region) {
    HIRect frame = GetView().Frame();
    Rect r{SInt16(CGRectGetMinY(frame)), SInt16(CGRectGetMinX(frame)), SInt16(CGRectGetMaxY(frame)),
           SInt16(CGRectGetMaxX(frame))};
    RectRgn(region, &r);
    if (fTarget) fTarget->GetMouseTrackingRgn(region, fData);
}

void HIMouseTrackingAttachment::HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (!fTarget) return;
    if (!fTarget->GetPassThrough() && CoveredByWindow()) return;
    fTarget->HandleMouseEntered(callRef, event, fData);
}

// Exits skip the cover check, so a target entered before the cover appeared still hears the mouse
// leave.
void HIMouseTrackingAttachment::HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (fTarget) fTarget->HandleMouseExited(callRef, event, fData);
}

bool HIMouseTrackingAttachment::CoveredByWindow() const {
    WindowRef owner = GetView().GetOwner();
    if (!owner) return false;
    try {
        CHIView cover = CHIView::FindContentView(owner).FindSubviewByIDFlat(THIViewID('Melv', 0), false);
        return !cover.IsNull() && cover.IsVisible();
    } catch (...) {
        // A failed lookup counts as uncovered, so the enter event still reaches the target.
        return false;
    }
}
