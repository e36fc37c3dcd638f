/*
 * Tracks the view's place and visible part, and passes drawing and region requests to the client.
 * Initialization, the clip watcher's message, bounds changes and drawing all lead to
 * VerifyCoordinates, which refreshes the two stored rectangles that Draw and the getters rely on.
 */
#include "src/hiview/views/HIClipRegionView.h"

#include "src/hiview/attachments/HIClipWatcherAttachment.h"

#include <cmath>

namespace {

// Cuts each edge toward zero: 10.9 becomes 10 and -0.5 becomes 0.
Rect TruncatedRect(const HIRect& r) {
    return Rect{SInt16(std::trunc(CGRectGetMinY(r))), SInt16(std::trunc(CGRectGetMinX(r))),
                SInt16(std::trunc(CGRectGetMaxY(r))), SInt16(std::trunc(CGRectGetMaxX(r)))};
}

bool SameRect(const HIRect& a, const HIRect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}

} // namespace

void HIClipRegionView::InitializeSelf(TCarbonEvent& event) {
    TViewPlus::InitializeSelf(event);
    VerifyCoordinates();
    // The attachment belongs to the view from here on and goes with it.
    auto* watcher = new HIClipWatcherAttachment(GetCHIView(), kClipWatcherSignature);
    watcher->AddListener(this);
}

void HIClipRegionView::ListenToMessage(SInt32 message, void*) {
    if (message == HIClipWatcherAttachment::kClipChangedMessage) VerifyCoordinates();
}

// Without a window both rectangles become zero. The comparison that spares the client a needless
// call is made only inside a window.
void HIClipRegionView::VerifyCoordinates() {
    HIRect content = CGRectZero;
    HIRect visible = CGRectZero;
    if (WindowRef window = GetOwner()) {
        content = Bounds();
        HIViewConvertRect(&content, GetViewRef(), CHIView::FindContentView(window));
        visible = GetCHIView().GetVisibleBounds();
        if (SameRect(content, fContentRect) && SameRect(visible, fVisibleRect)) return;
    }
    // Stored before the client is called, so its getters already give the new values.
    fContentRect = content;
    fVisibleRect = visible;
    if (fClient) fClient->CoordinatesChanged(*this);
}

OSStatus HIClipRegionView::BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                                         RgnHandle invalRgn) {
    OSStatus status = TViewPlus::BoundsChanged(attributes, startFrame, currentFrame, invalRgn);
    VerifyCoordinates();
    return status;
}

void HIClipRegionView::Draw(RgnHandle, CGContextRef context) {
    // The region below is built from fVisibleRect, so that has to be current first.
    VerifyCoordinates();
    if (!fClient) return;
    RgnHandle visible = NewRgn();
    Rect r = TruncatedRect(fVisibleRect);
    RectRgn(visible, &r);
    fClient->Draw(visible, context, Bounds(), *this);
    DisposeRgn(visible);
}

OSStatus HIClipRegionView::GetRegion(ControlPartCode part, RgnHandle region) {
    OSStatus status = TViewPlus::GetRegion(part, region);
    if (!fClient) return status;
    // The client receives the region as the base class left it.
    OSStatus answer = fClient->GetRegion(*this, part, region);
    return answer == eventNotHandledErr ? status : answer;
}
