// Drawing views: the area a compositing window must redraw, and drawing views
// in z-order into a window's backing store or into an image.
#include "carbon/hiview/HIView.h"

#include "base/MacErrors.h"
#include "carbon/controls/ControlRecord.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/CGRecords.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/hiview/WindowViews.h"
#include "carbon/views/HIThemeControls.h"

#include <cmath>

namespace {

using carbon_internal::IsView;

Rect OutsetRect(const CGRect& r) {
    CGRect whole = CGRectIntegral(r);
    return Rect{SInt16(whole.origin.y), SInt16(whole.origin.x), SInt16(whole.origin.y + whole.size.height),
                SInt16(whole.origin.x + whole.size.width)};
}

// The region in a new handle, shifted from root coordinates to the view's.
RgnHandle RegionInView(RgnHandle region, ControlRef view, const CGRect& visible) {
    RgnHandle inView = NewRgn();
    Rect r = OutsetRect(visible);
    RectRgn(inView, &r);
    SectRgn(inView, region, inView);
    HIViewConvertRegion(inView, nullptr, view);
    return inView;
}

void SendDraw(ControlRef view, CGContextRef context, RgnHandle region) {
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlDraw, GetCurrentEventTime(), 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
    SetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, sizeof region, &region);
    carbon_internal::SendViewEvent(view, event);
    ReleaseEvent(event);
}

// What the views between the view and top (but top's own flag) leave of
// the view's area, in root coordinates.
CGRect VisibleBelow(ControlRef view, ControlRef top) {
    CGRect visible = carbon_internal::ViewRectInRoot(view);
    for (ControlRef v = view; v; v = v->hi.superview) {
        if (v != top && !v->hi.visible) return CGRectNull;
        visible = CGRectIntersection(visible, carbon_internal::ViewRectInRoot(v));
        if (v == top) break;
    }
    return visible;
}

void ClipToRegion(cairo_t* cr, RgnHandle region) {
    cairo_new_path(cr);
    quickdraw::ClipToRegion(cr, &region->region);
}

// Each view of the tree whose visible area meets the region (root
// coordinates), back to front, parents before their subviews. shift moves
// root coordinates to the drawing's.
void DrawTree(cairo_t* cr, ControlRef top, RgnHandle region, CGPoint shift) {
    std::vector<ControlRef> views;
    carbon_internal::CollectViews(top, views);
    for (ControlRef view : views) {
        CGRect visible = VisibleBelow(view, top);
        if (CGRectIsEmpty(visible)) continue;
        RgnHandle inView = RegionInView(region, view, visible);
        if (!EmptyRgn(inView)) {
            CGRect area = carbon_internal::ViewRectInRoot(view);
            cairo_save(cr);
            cairo_translate(cr, shift.x, shift.y);
            cairo_rectangle(cr, visible.origin.x, visible.origin.y, visible.size.width, visible.size.height);
            // Whole pixels of the surface, as the update region's clip.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_clip(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            cairo_translate(cr, area.origin.x - view->hi.boundsOrigin.x, area.origin.y - view->hi.boundsOrigin.y);
            CGContextRef context = carbon_internal::NewCGContext(cr);
            SendDraw(view, context, inView);
            CGContextRelease(context);
            cairo_restore(cr);
        }
        DisposeRgn(inView);
    }
}

// How far the ring of a focused view reaches out of its bounds.
constexpr CGFloat kFocusRingOutset = 4;

// The ring of a view that holds the focus for the keyboard only, over the
// views, within what its superview leaves visible.
void DrawFocusRing(cairo_t* cr, WindowRef window) {
    WindowViews* views = carbon_internal::FindWindowViews(window);
    ControlRef focus = views ? views->focus : nullptr;
    if (!focus || !carbon_internal::HasKeyboardOnlyFocus(focus) || !HIViewIsActive(focus, nullptr)) return;
    CGRect visible = carbon_internal::VisibleRectInRoot(focus);
    if (CGRectIsEmpty(visible)) return;
    // The ring stands out of the view, as far as the first view around it
    // that has room for it (a group around the button has none).
    CGRect wanted = CGRectInset(visible, -kFocusRingOutset, -kFocusRingOutset);
    CGRect room = wanted;
    for (ControlRef around = focus->hi.superview; around; around = around->hi.superview) {
        room = carbon_internal::VisibleRectInRoot(around);
        if (CGRectContainsRect(room, wanted)) break;
    }
    cairo_save(cr);
    cairo_rectangle(cr, room.origin.x, room.origin.y, room.size.width, room.size.height);
    cairo_clip(cr);
    CGContextRef context = carbon_internal::NewCGContext(cr);
    CGRect ring = carbon_internal::ViewRectInRoot(focus);
    HIThemeDrawFocusRect(&ring, true, context, kHIThemeOrientationNormal);
    CGContextRelease(context);
    cairo_restore(cr);
}

// Draws the window's views within the region (root coordinates) into its
// backing store: in a compositing window over the window's background; in
// another over what the program drew there.
void RenderRegion(WindowRef window, RgnHandle region) {
    ControlRef root = carbon_internal::ExistingRoot(window);
    CGrafPtr port = GetWindowPort(window);
    if (!root || !port || EmptyRgn(region)) return;
    cairo_t* cr = cairo_create(quickdraw::PortSurface(port));
    ClipToRegion(cr, region);
    if (carbon_internal::IsCompositing(window)) {
        RGBColor background;
        GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &background);
        quickdraw::SetSourceColor(cr, background);
        cairo_paint(cr);
    }
    DrawTree(cr, root, region, CGPointZero);
    DrawFocusRing(cr, window);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

void RenderWindow(WindowRef window) {
    WindowViews* views = carbon_internal::FindWindowViews(window);
    if (!views || !views->root || EmptyRgn(views->dirty)) return;
    RgnHandle region = NewRgn();
    CopyRgn(views->dirty, region);
    SetEmptyRgn(views->dirty);
    RenderRegion(window, region);
    DisposeRgn(region);
}

// The area of the view in the window: marked (compositing) or invalid.
void MarkArea(ControlRef view, const CGRect& areaInRoot, bool needsDisplay) {
    WindowRef window = carbon_internal::ViewWindow(view);
    if (!window || CGRectIsEmpty(areaInRoot)) return;
    Rect r = OutsetRect(areaInRoot);
    if (!carbon_internal::IsCompositing(window)) {
        if (needsDisplay)
            InvalWindowRect(window, &r);
        else
            ValidWindowRect(window, &r);
        return;
    }
    WindowViews& views = carbon_internal::MakeWindowViews(window);
    RgnHandle area = NewRgn();
    RectRgn(area, &r);
    if (needsDisplay)
        UnionRgn(views.dirty, area, views.dirty);
    else
        DiffRgn(views.dirty, area, views.dirty);
    DisposeRgn(area);
}

} // namespace

namespace carbon_internal {

void InvalidateKeyboardFocusRing(ControlRef view) {
    if (IsView(view)) MarkArea(view, CGRectInset(ViewRectInRoot(view), -kFocusRingOutset, -kFocusRingOutset), true);
}

void RunViewPass() {
    // A worker that waits with EventAvail leaves the views alone: only the
    // main thread may draw them.
    static bool running = false;
    if (!OnViewThread() || running) return;
    running = true;
    for (WindowRef window : WindowsWithViews()) {
        SyncRootFrames(window);
        if (IsCompositing(window)) RenderWindow(window);
    }
    TrackMouseRegions();
    running = false;
}

void DrawView(ControlRef view) {
    WindowRef window = ViewWindow(view);
    if (!window) return;
    RgnHandle region = NewRgn();
    Rect r = OutsetRect(VisibleRectInRoot(view));
    RectRgn(region, &r);
    if (WindowViews* views = FindWindowViews(window)) DiffRgn(views->dirty, region, views->dirty);
    RenderRegion(window, region);
    DisposeRgn(region);
}

} // namespace carbon_internal

OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay) {
    if (!IsView(inView)) return paramErr;
    MarkArea(inView, carbon_internal::VisibleRectInRoot(inView), inNeedsDisplay);
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef inView, const HIRect* inRect, Boolean inNeedsDisplay) {
    if (!IsView(inView) || !inRect) return paramErr;
    HIRect area = *inRect;
    HIViewConvertRect(&area, inView, nullptr);
    MarkArea(inView, CGRectIntersection(area, carbon_internal::VisibleRectInRoot(inView)), inNeedsDisplay);
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInRegion(HIViewRef inView, RgnHandle inRgn, Boolean inNeedsDisplay) {
    if (!IsView(inView) || !inRgn) return paramErr;
    Rect bounds;
    GetRegionBounds(inRgn, &bounds);
    HIRect area = CGRectMake(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
    return HIViewSetNeedsDisplayInRect(inView, &area, inNeedsDisplay);
}

Boolean HIViewGetNeedsDisplay(HIViewRef inView) {
    if (!IsView(inView)) return false;
    WindowRef window = carbon_internal::ViewWindow(inView);
    CGRect visible = carbon_internal::VisibleRectInRoot(inView);
    if (!window || CGRectIsEmpty(visible)) return false;
    // A window that does not composite keeps what is to be drawn in its
    // update region, in the same coordinates as its root view.
    RgnHandle pending = NewRgn();
    if (!carbon_internal::IsCompositing(window)) {
        Rect frame;
        GetWindowRegion(window, kWindowUpdateRgn, pending);
        GetWindowBounds(window, kWindowContentRgn, &frame);
        OffsetRgn(pending, short(-frame.left), short(-frame.top));
    } else if (WindowViews* views = carbon_internal::FindWindowViews(window)) {
        CopyRgn(views->dirty, pending);
    }
    RgnHandle area = NewRgn();
    Rect r = OutsetRect(visible);
    RectRgn(area, &r);
    SectRgn(area, pending, area);
    DisposeRgn(pending);
    bool needs = !EmptyRgn(area);
    DisposeRgn(area);
    return needs;
}

OSStatus HIViewRender(HIViewRef inView) {
    if (!IsView(inView)) return paramErr;
    if (WindowRef window = carbon_internal::ViewWindow(inView)) RenderWindow(window);
    return noErr;
}

void DrawControls(WindowRef theWindow) {
    ControlRef root = carbon_internal::ExistingRoot(theWindow);
    if (!root) return;
    carbon_internal::SyncRootFrames(theWindow);
    carbon_internal::DrawView(root);
}

void UpdateControls(WindowRef inWindow, RgnHandle inUpdateRegion) {
    if (!carbon_internal::ExistingRoot(inWindow) || !inUpdateRegion) return;
    carbon_internal::SyncRootFrames(inWindow);
    RenderRegion(inWindow, inUpdateRegion);
}

OSStatus HIViewCreateOffscreenImage(HIViewRef inView, OptionBits, HIRect* outFrame, CGImageRef* outImage) {
    if (!IsView(inView) || !outImage) return paramErr;
    CGRect area = carbon_internal::ViewRectInRoot(inView);
    int width = int(std::ceil(area.size.width)), height = int(std::ceil(area.size.height));
    if (width <= 0 || height <= 0) return paramErr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    RgnHandle region = NewRgn();
    Rect r = OutsetRect(area);
    RectRgn(region, &r);
    DrawTree(cr, inView, region, CGPointMake(-area.origin.x, -area.origin.y));
    DisposeRgn(region);
    cairo_destroy(cr);
    *outImage = carbon_internal::NewCGImage(surface);
    cairo_surface_destroy(surface);
    if (outFrame) *outFrame = inView->hi.frame;
    return noErr;
}
