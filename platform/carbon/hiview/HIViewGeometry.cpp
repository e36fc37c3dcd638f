// Frames, bounds, conversions between views and hit tests.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"

#include <cmath>

namespace {

using carbon_internal::IsView;

// Where the view's own coordinates start, in the root's.
CGPoint OriginInRoot(ControlRef view) {
    // A view with frame origin (20, 30) and bounds origin (5, 0), directly in a root whose bounds
    // origin is zero, starts at (15, 30). The topmost view's own frame origin is left out, so
    // results count from that view's corner.
    CGPoint origin = {-view->hi.boundsOrigin.x, -view->hi.boundsOrigin.y};
    if (ControlRef parent = view->hi.superview) {
        CGPoint above = OriginInRoot(parent);
        origin.x += above.x + view->hi.frame.origin.x;
        origin.y += above.y + view->hi.frame.origin.y;
    }
    return origin;
}

// A null view stands for the space measured from the root's corner, which lets the conversions
// below take null on either side.
CGPoint OriginOf(HIViewRef view) { return view ? OriginInRoot(view) : CGPointZero; }

// Right and bottom are summed before the fraction is dropped, so the size can differ from the
// truncated size: x 1.6 and width 2.6 give left 1 and right 4, a width of 3. QuickDraw's order is
// top, left, bottom, right.
Rect Truncated(const CGRect& r) {
    return Rect{SInt16(r.origin.y), SInt16(r.origin.x), SInt16(r.origin.y + r.size.height),
                SInt16(r.origin.x + r.size.width)};
}

// Must be called after the new frame is stored, since the current bounds are read from the view.
// The old frame goes out as both the original and the previous bounds.
void SendBoundsChanged(ControlRef view, const CGRect& before) {
    const CGRect& now = view->hi.frame;
    UInt32 attributes = 0;
    // A pure move sets only the position bit and a pure resize only the size bit; a frame that
    // changes both sets both.
    if (!CGSizeEqualToSize(before.size, now.size)) attributes |= kControlBoundsChangeSizeChanged;
    if (!CGPointEqualToPoint(before.origin, now.origin)) attributes |= kControlBoundsChangePositionChanged;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlBoundsChanged, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
    SetEventParameter(event, kEventParamOriginalBounds, typeHIRect, sizeof before, &before);
    SetEventParameter(event, kEventParamPreviousBounds, typeHIRect, sizeof before, &before);
    SetEventParameter(event, kEventParamCurrentBounds, typeHIRect, sizeof now, &now);
    carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
}

// The point is in the view's own coordinates. The first visible subview that contains it wins, so
// the order of the subviews decides which of two overlapping ones is hit.
HIViewRef DeepestHit(HIViewRef view, CGPoint point, bool deep) {
    for (ControlRef s : view->hi.subviews) {
        if (!s->hi.visible || !CGRectContainsPoint(s->hi.frame, point)) continue;
        if (!deep) return s;
        // Into the subview's coordinates: point (50, 40), frame origin (20, 30) and bounds origin
        // (5, 0) give (35, 10).
        CGPoint inside = {point.x - s->hi.frame.origin.x + s->hi.boundsOrigin.x,
                          point.y - s->hi.frame.origin.y + s->hi.boundsOrigin.y};
        HIViewRef below = DeepestHit(s, inside, true);
        // A subview that contains the point ends the search even if nothing inside it is hit;
        // siblings later in the list are not tried.
        return below ? below : s;
    }
    // Null means no subview was hit. The view itself is never the answer, so each caller decides
    // what that means.
    return nullptr;
}

} // namespace

namespace carbon_internal {

CGRect ViewRectInRoot(ControlRef view) {
    // OriginInRoot has the view's own scroll offset taken off. Adding it back gives the frame's
    // corner: in the example there, 15 + 5 is 20.
    CGPoint origin = OriginInRoot(view);
    return CGRectMake(origin.x + view->hi.boundsOrigin.x, origin.y + view->hi.boundsOrigin.y, view->hi.frame.size.width,
                      view->hi.frame.size.height);
}

CGRect VisibleRectInRoot(ControlRef view) {
    CGRect visible = ViewRectInRoot(view);
    // Clips to every superview in turn. The walk starts at the view itself so that its own visible
    // flag is tested too, and one hidden view on the way up makes the result null.
    for (ControlRef v = view; v; v = v->hi.superview) {
        if (!v->hi.visible) return CGRectNull;
        visible = CGRectIntersection(visible, ViewRectInRoot(v));
    }
    return visible;
}

} // namespace carbon_internal

OSStatus HIViewGetFrame(HIViewRef inView, HIRect* outRect) {
    if (!IsView(inView) || !outRect) return paramErr;
    *outRect = inView->hi.frame;
    return noErr;
}

OSStatus HIViewSetFrame(HIViewRef inView, const HIRect* inRect) {
    if (!IsView(inView) || !inRect) return paramErr;
    CGRect before = inView->hi.frame;
    // A rectangle with negative width or height is stored in its equivalent positive form, so the
    // comparison and later hit tests see normal sizes.
    CGRect after = CGRectStandardize(*inRect);
    // An unchanged frame causes no redraw and no event. A null old frame always counts as changed.
    if (CGRectEqualToRect(before, after) && !CGRectIsNull(before)) return noErr;
    // Marks the place the view is leaving. This has to come before the frame changes, and the
    // second call then marks the place it now covers.
    HIViewSetNeedsDisplay(inView, true);
    inView->hi.frame = after;
    HIViewSetNeedsDisplay(inView, true);
    SendBoundsChanged(inView, before);
    return noErr;
}

OSStatus HIViewMoveBy(HIViewRef inView, CGFloat inDX, CGFloat inDY) {
    if (!IsView(inView)) return paramErr;
    HIRect frame = CGRectOffset(inView->hi.frame, inDX, inDY);
    // Goes through HIViewSetFrame so that a move redraws and sends the bounds-changed event, and a
    // move by zero does neither.
    return HIViewSetFrame(inView, &frame);
}

OSStatus HIViewPlaceInSuperviewAt(HIViewRef inView, CGFloat inX, CGFloat inY) {
    if (!IsView(inView)) return paramErr;
    HIRect frame = inView->hi.frame;
    frame.origin = CGPointMake(inX, inY);
    return HIViewSetFrame(inView, &frame);
}

OSStatus HIViewGetBounds(HIViewRef inView, HIRect* outRect) {
    if (!IsView(inView) || !outRect) return paramErr;
    *outRect = CGRect{inView->hi.boundsOrigin, inView->hi.frame.size};
    return noErr;
}

OSStatus HIViewSetBoundsOrigin(HIViewRef inView, CGFloat inX, CGFloat inY) {
    if (!IsView(inView)) return paramErr;
    // Scrolls the contents while the frame stays put: raising y by 10 lowers the subviews' y in
    // the root by 10. No bounds-changed event is sent from here.
    inView->hi.boundsOrigin = CGPointMake(inX, inY);
    return HIViewSetNeedsDisplay(inView, true);
}

OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView) {
    if (!ioPoint || (inSourceView && !IsView(inSourceView)) || (inDestView && !IsView(inDestView))) return paramErr;
    // Both origins are in root coordinates, so their difference is the whole conversion: from a
    // view starting at (15, 30) to one at (10, 10), the point (0, 0) becomes (5, 20). This holds
    // only for views under the same root.
    CGPoint from = OriginOf(inSourceView), to = OriginOf(inDestView);
    ioPoint->x += from.x - to.x;
    ioPoint->y += from.y - to.y;
    return noErr;
}

OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView) {
    if (!ioRect) return paramErr;
    // Only the origin changes, since views are shifted against each other and never scaled.
    return HIViewConvertPoint(&ioRect->origin, inSourceView, inDestView);
}

OSStatus HIViewConvertRegion(RgnHandle ioRgn, HIViewRef inSourceView, HIViewRef inDestView) {
    if (!ioRgn) return paramErr;
    // Converting the zero point yields the shift itself. It is rounded to the nearest whole pixel
    // because regions have integer coordinates, and the region is left alone if the conversion
    // fails.
    HIPoint shift = CGPointZero;
    OSStatus status = HIViewConvertPoint(&shift, inSourceView, inDestView);
    if (status == noErr) OffsetRgn(ioRgn, SInt16(std::lround(shift.x)), SInt16(std::lround(shift.y)));
    return status;
}

OSStatus HIViewGetSubviewHit(HIViewRef inView, const HIPoint* inPoint, Boolean inDeep, HIViewRef* outView) {
    if (!IsView(inView) || !inPoint || !outView) return paramErr;
    *outView = DeepestHit(inView, *inPoint, inDeep);
    return noErr;
}

OSStatus HIViewGetViewForMouseEvent(HIViewRef inView, EventRef inEvent, HIViewRef* outView) {
    if (!IsView(inView) || !inEvent || !outView) return paramErr;
    HIPoint point{};
    OSStatus status = GetEventParameter(inEvent, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof point,
                                        nullptr, &point);
    if (status != noErr) return status;
    HIViewConvertPoint(&point, nullptr, inView);
    // The caller's own view is the fallback when no subview is hit, even if the point lies outside
    // it.
    HIViewRef hit = DeepestHit(inView, point, true);
    *outView = hit ? hit : inView;
    return noErr;
}

OSStatus HIViewGetPartHit(HIViewRef inView, const HIPoint* inPoint, HIViewPartCode* outPart) {
    if (!IsView(inView) || !inPoint || !outPart) return paramErr;
    *outPart = kControlNoPart;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHitTest, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof inView, &inView);
    SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof *inPoint, inPoint);
    // A view that does not answer is not an error: the part stays at none and the call still
    // returns noErr.
    if (carbon_internal::SendViewEvent(inView, event) == noErr)
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof *outPart, nullptr,
                          outPart);
    ReleaseEvent(event);
    return noErr;
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart) {
    // Set before the early returns, so the caller reads no part when there is no root or no hit.
    if (outPart) *outPart = kControlNoPart;
    ControlRef root = carbon_internal::ExistingRoot(inWindow);
    if (!root) return nullptr;
    // Has to run before the hit test, which reads the frames it leaves behind.
    carbon_internal::SyncRootFrames(inWindow);
    HIPoint point = CGPointMake(inWhere.h, inWhere.v);
    HIViewRef hit = DeepestHit(root, point, true);
    // A point over the root alone gives null, because the root is not reported as a control.
    if (!hit) return nullptr;
    if (outPart) {
        // The part is asked of the view in its own coordinates. A caller that passes null for the
        // part saves the view a hit-test event.
        HIViewConvertPoint(&point, nullptr, hit);
        HIViewGetPartHit(hit, &point, outPart);
    }
    return hit;
}

OSErr GetBestControlRect(ControlRef inControl, Rect* outRect, SInt16* outBaseLineOffset) {
    if (!IsView(inControl) || !outRect) return paramErr;
    // The current rectangle and a zero baseline are the defaults, kept when the view does not
    // answer the event.
    Rect bounds = Truncated(carbon_internal::ViewRectInRoot(inControl));
    SInt16 baseline = 0;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlGetOptimalBounds, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof inControl, &inControl);
    if (carbon_internal::SendViewEvent(inControl, event) == noErr) {
        GetEventParameter(event, kEventParamControlOptimalBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                          &bounds);
        GetEventParameter(event, kEventParamControlOptimalBaselineOffset, typeSInt16, nullptr, sizeof baseline,
                          nullptr, &baseline);
    }
    ReleaseEvent(event);
    *outRect = bounds;
    if (outBaseLineOffset) *outBaseLineOffset = baseline;
    return noErr;
}

OSStatus HIViewGetSizeConstraints(HIViewRef inView, HISize* outMinSize, HISize* outMaxSize) {
    if (!IsView(inView)) return paramErr;
    // A view that gives no constraints is reported as fixed at its present size, with minimum and
    // maximum equal.
    HISize minimum = inView->hi.frame.size, maximum = inView->hi.frame.size;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlGetSizeConstraints, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof inView, &inView);
    if (carbon_internal::SendViewEvent(inView, event) == noErr) {
        GetEventParameter(event, kEventParamMinimumSize, typeHISize, nullptr, sizeof minimum, nullptr, &minimum);
        GetEventParameter(event, kEventParamMaximumSize, typeHISize, nullptr, sizeof maximum, nullptr, &maximum);
    }
    ReleaseEvent(event);
    if (outMinSize) *outMinSize = minimum;
    if (outMaxSize) *outMaxSize = maximum;
    return noErr;
}

OSStatus GetControlRegion(ControlRef inControl, ControlPartCode inPart, RgnHandle outRegion) {
    if (!IsView(inControl) || !outRegion) return paramErr;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlGetPartRegion, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof inControl, &inControl);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof inPart, &inPart);
    // The caller's own region handle travels in the event, so a handler fills it in place and
    // nothing is read back.
    SetEventParameter(event, kEventParamControlRegion, typeQDRgnHandle, sizeof outRegion, &outRegion);
    OSStatus status = carbon_internal::SendViewEvent(inControl, event);
    ReleaseEvent(event);
    // Any answer from a handler is final, errors included. Only an unhandled event reaches the
    // fallback, which knows the view's rectangle and so serves just the three whole-view parts.
    if (status != eventNotHandledErr) return status;
    if (inPart != kControlEntireControl && inPart != kControlStructureMetaPart && inPart != kControlContentMetaPart)
        return errInvalidPartCode;
    Rect r = Truncated(carbon_internal::ViewRectInRoot(inControl));
    RectRgn(outRegion, &r);
    return noErr;
}
