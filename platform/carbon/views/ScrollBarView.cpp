/*
 * Draws and hit-tests a themed scroll bar and turns mouse input into listener calls. Drawing, hit
 * testing and thumb tracking start from the same track description, built from the control's
 * range, value and highlight and the stored orientation and view size, so they agree on where the
 * thumb lies. A hit on another part leaves the value alone and only tells the listener; a thumb
 * drag sets the value first and tells the listener afterwards.
 */
#include "carbon/views/ScrollBarView.h"

#include "base/MacErrors.h"
#include "carbon/hiview/ViewRecord.h"
#include "carbon/views/ControlDefinitions.h"
#include "carbon/windows/WindowOrder.h"

#include <cmath>

StandardView* ScrollBarView::Make(HIViewRef view) { return new ScrollBarView(view); }

OSStatus ScrollBarView::Create(bool horizontal, HIViewRef* outView) {
    OSStatus status = Register(kHIScrollBarClassID, Make);
    if (status == noErr)
        status = StandardView::Create(kHIScrollBarClassID, {kControlKindSignatureApple, kControlKindScrollBar},
                                      nullptr, nullptr, outView);
    // The factory gets nothing but the view, so the orientation can be set only once the object
    // exists.
    if (status == noErr) Of(*outView)->fHorizontal = horizontal;
    return status;
}

ScrollBarView* ScrollBarView::Of(HIViewRef view) {
    return static_cast<ScrollBarView*>(StandardView::Of(view, kHIScrollBarClassID));
}

void ScrollBarView::SetViewSize(SInt32 viewSize) {
    // Compared before the store, so setting the same size again causes no redraw.
    if (viewSize != fViewSize) Invalidate();
    fViewSize = viewSize;
}

HIThemeTrackDrawInfo ScrollBarView::DrawInfo(CGRect bounds) const {
    HIThemeTrackDrawInfo info{};
    info.kind = kThemeMediumScrollBar;
    info.bounds = bounds;
    info.min = GetControl32BitMinimum(View());
    info.max = GetControl32BitMaximum(View());
    info.value = GetControl32BitValue(View());
    info.attributes = fHorizontal ? kThemeTrackHorizontal : 0;
    info.enableState = IsActiveAndEnabled() ? kThemeTrackActive : kThemeTrackInactive;
    info.trackInfo.scrollbar.viewsize = fViewSize;
    // The highlight is passed on as the pressed state, so a change of highlight is what makes a
    // part look pressed.
    info.trackInfo.scrollbar.pressState = UInt8(GetControlHilite(View()));
    return info;
}

void ScrollBarView::Draw(CGContextRef context, CGRect bounds) {
    HIThemeTrackDrawInfo info = DrawInfo(bounds);
    HIThemeDrawTrack(&info, nullptr, context, kHIThemeOrientationNormal);
}

ControlPartCode ScrollBarView::HitTest(CGPoint where) {
    HIThemeTrackDrawInfo info = DrawInfo(Bounds());
    ControlPartCode part = kControlNoPart;
    HIThemeHitTestTrack(&info, &where, &part);
    return part;
}

// The thumb was dealt with while it was dragged.
OSStatus ScrollBarView::Hit(ControlPartCode part, UInt32) {
    if (part != kControlIndicatorPart && fListener) fListener(*this, part);
    return eventNotHandledErr;
}

// Only the thumb is tracked here; the arrows and the track are tracked by
// the view system and come back as hits.
OSStatus ScrollBarView::Track(EventRef event, ControlPartCode* outPart) {
    ControlPartCode part = kControlNoPart;
    HIPoint start{};
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof start, nullptr, &start);
    if (part != kControlIndicatorPart) return eventNotHandledErr;
    WindowRef window = carbon_internal::ViewWindow(View());
    Point end;
    if (!carbon_internal::TakeDragEnd(&end)) GetGlobalMouse(&end);
    Rect content{};
    if (window) GetWindowBounds(window, kWindowContentRgn, &content);
    // Taking off the content corner turns global into window coordinates; the conversion below
    // then gives view coordinates, the space that start is compared in.
    HIPoint release = CGPointMake(end.h - content.left, end.v - content.top);
    HIViewConvertPoint(&release, nullptr, View());
    HIThemeTrackDrawInfo info = DrawInfo(Bounds());
    CGFloat travel = fHorizontal ? release.x - start.x : release.y - start.y;
    CGFloat length = HIThemeGetScrollBarTrackLength(&info);
    if (length > 0) {
        double range = double(info.max) - double(info.min);
        // With a range of 0 to 300 on a track 150 long, a travel of 20 adds 40 to the value held
        // before the drag.
        SetControl32BitValue(View(), SInt32(std::lround(info.value + travel * range / length)));
        if (fListener) fListener(*this, kControlIndicatorPart);
    }
    *outPart = kControlIndicatorPart;
    return noErr;
}
