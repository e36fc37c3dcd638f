/*
 * Tells a target when the mouse enters or leaves a view. The constructor registers a tracking
 * region with the view's window and has its events sent to the view, where ProcessOtherEvent picks
 * out those of its own region. When the view's bounds or clip change, the region is computed again
 * from the frame and the target's adjustments. A null tracking region means that registration
 * failed, and the attachment then reports nothing.
 */
#include "src/hiview/HIMouseTrackingAttachment.h"

#include "carbon/drawing/QuickDraw.h"

namespace {

// A region for the length of a scope.
class StRgn {
public:
    StRgn() : fRegion(NewRgn()) {}
    ~StRgn() { DisposeRgn(fRegion); }
    StRgn(const StRgn&) = delete;
    StRgn& operator=(const StRgn&) = delete;
    operator RgnHandle() const { return fRegion; }

private:
    RgnHandle fRegion;
};

// The window's port made current with its origin at 0,0; the clip, origin
// and current port come back at the end of the scope.
class StWindowPortAtOrigin {
public:
    explicit StWindowPortAtOrigin(WindowRef window) {
        // Saved before the test for a window, because the destructor sets this port again in
        // either case.
        GetPort(&fSavedPort);
        if (!window) return;
        SetPortWindowPort(window);
        // Read before the origin moves, so the saved clip is in the old origin's coordinates and
        // fits again once the destructor has put that origin back.
        GetClip(fSavedClip);
        CGrafPtr port = GetWindowPort(window);
        GetPortBounds(port, &fSavedBounds);
        SetOrigin(0, 0);
        fRestore = true;
    }
    ~StWindowPortAtOrigin() {
        if (fRestore) {
            SetOrigin(fSavedBounds.left, fSavedBounds.top);
            SetClip(fSavedClip);
        }
        SetPort(fSavedPort);
    }
    StWindowPortAtOrigin(const StWindowPortAtOrigin&) = delete;
    StWindowPortAtOrigin& operator=(const StWindowPortAtOrigin&) = delete;

private:
    GrafPtr fSavedPort = nullptr;
    StRgn fSavedClip;
    Rect fSavedBounds{};
    bool fRestore = false;
};

} // namespace

// Shared by all these attachments: they use one signature, so the number alone tells their region
// ids apart, 0 for the first, 1 for the next.
SInt32 HIMouseTrackingAttachment::sRegionCounter = 0;

HIMouseTrackingAttachment::HIMouseTrackingAttachment(const CHIView& view, CMouseTrackingTarget* target, void* data)
    : HIClipWatcherAttachment(view, kSignature), fTarget(target), fData(data) {
    AddOneType(kEventClassMouse, kEventMouseEntered);
    AddOneType(kEventClassMouse, kEventMouseExited);
    // A moved or resized view must move its region too, or the mouse would be tracked at the old
    // place.
    AddOneType(kEventClassControl, kEventControlBoundsChanged);
    StRgn region;
    GetMouseTrackingRgn(region);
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

// Bounds changes and mouse events are answered as not handled even after they were acted on, so
// that other handlers still see them.
OSStatus HIMouseTrackingAttachment::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() == kEventClassControl && event.GetKind() == kEventControlBoundsChanged) {
        ControlPositionOrClipChanged();
        return eventNotHandledErr;
    }
    if (event.GetClass() != kEventClassMouse) return HIClipWatcherAttachment::ProcessOtherEvent(callRef, event);
    MouseTrackingRef region = nullptr;
    event.GetParameter(kEventParamMouseTrackingRef, typeMouseTrackingRef, sizeof region, &region);
    // The test for null matters when registration failed: a missing parameter would otherwise
    // equal the null tracking region and pass as ours.
    if (!region || region != fTrackingRegion) return eventNotHandledErr;
    if (event.GetKind() == kEventMouseEntered)
        HandleMouseEntered(callRef, event);
    else if (event.GetKind() == kEventMouseExited)
        HandleMouseExited(callRef, event);
    return eventNotHandledErr;
}

void HIMouseTrackingAttachment::ControlPositionOrClipChanged() {
    HIClipWatcherAttachment::ControlPositionOrClipChanged();
    // The base class has had its call by now; without a region there is nothing more to move.
    if (!fTrackingRegion) return;
    StWindowPortAtOrigin port(GetView().GetOwner());
    StRgn region;
    GetMouseTrackingRgn(region);
    ChangeMouseTrackingRegion(fTrackingRegion, region, nullptr);
}

// The target starts from the frame's rectangle and may reshape it. Fractions are dropped: a frame
// from 10.5 to 30.75 across gives 10 to 30.
void HIMouseTrackingAttachment::GetMouseTrackingRgn(RgnHandle region) {
    HIRect frame = GetView().Frame();
    Rect r{SInt16(CGRectGetMinY(frame)), SInt16(CGRectGetMinX(frame)), SInt16(CGRectGetMaxY(frame)),
           SInt16(CGRectGetMaxX(frame))};
    RectRgn(region, &r);
    if (fTarget) fTarget->GetMouseTrackingRgn(region, fData);
}

void HIMouseTrackingAttachment::HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (!fTarget) return;
    // The cover is looked up at each entry, and only for a target that does not let the mouse pass
    // through.
    if (!fTarget->GetPassThrough() && CoveredByWindow()) return;
    fTarget->HandleMouseEntered(callRef, event, fData);
}

// Exits are not held back by a cover, so a target entered before the cover appeared still learns
// that the mouse left. It can also get an exit whose entry was withheld, and must bear that.
void HIMouseTrackingAttachment::HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (fTarget) fTarget->HandleMouseExited(callRef, event, fData);
}

// The cover is a subview of the owner's content view, found by its id, and counts only while
// visible. A window that is missing, or a lookup that throws, counts as not covered, so the entry
// is still reported.
bool HIMouseTrackingAttachment::CoveredByWindow() const {
    WindowRef owner = GetView().GetOwner();
    if (!owner) return false;
    try {
        CHIView cover = CHIView::FindContentView(owner).FindSubviewByIDFlat(THIViewID('Melv', 0), false);
        return !cover.IsNull() && cover.IsVisible();
    } catch (...) {
        return false;
    }
}
