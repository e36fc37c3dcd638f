/*
 * Scrolls a view by moving its frame, paints its background and border, and builds the nest of
 * scroll view, container and content. The scroll methods work through ScrollTo, and a container
 * around the view reports the new frame to the scroll view. That container also decides who
 * paints: it calls DrawScrollContainerBackground with its own bounds, and without one Draw does.
 * The ScrollingView methods take what the container forwards and by default hand it to the
 * ordinary view methods.
 */
#include "src/hiview/views/TScrollingView.h"

#include "src/hiview/attachments/HIViewBinder.h"

namespace {

// Frame origins are negated positions; a zero must stay a plain zero, or it
// would show as -0 to whoever prints or compares bit patterns.
CGFloat Negated(CGFloat value) { return value == 0 ? 0 : -value; }

} // namespace

bool TScrollingView::InContainer() const {
    return GetTViewFromControl<TScrollContainerView>(GetCHIView().GetSuperview(), false) != nullptr;
}

void TScrollingView::Draw(RgnHandle region, CGContextRef context) {
    // Inside a container the container draws the visible background, which
    // does not move when this view scrolls.
    if (InContainer()) return;
    DrawScrollContainerBackground(region, context, Bounds());
}

// In a container the hilite is the container's: its DragEnter and DragLeave switch it.
void TScrollingView::DrawDragHilite(RgnHandle region, CGContextRef context) {
    if (InContainer()) return;
    TContainerView::DrawDragHilite(region, context);
}

// The superview is redrawn too, since a container paints the background and may reach beyond this
// view.
void TScrollingView::InvalidateScrollingView() {
    Invalidate();
    CHIView superview = GetCHIView().GetSuperview();
    if (!superview.IsNull()) superview.Invalidate();
}

// The background alpha covers the white fill and the border; the image has its own. Both colours
// are set back to opaque afterwards, so later drawing in this context does not inherit the alpha.
void TScrollingView::DrawScrollContainerBackground(RgnHandle, CGContextRef context, const HIRect& rect) {
    float alpha = GetBackgroundAlpha();
    if (GetHasBackground()) {
        CGContextSetGrayFillColor(context, 1.0f, alpha);
        CGContextFillRect(context, rect);
        CGContextSetGrayFillColor(context, 1.0f, 1.0f);
        CGImageRef image = GetBackgroundImage().Get();
        if (image) {
            float imageAlpha = GetBackgroundImageAlpha();
            // The context's alpha would stay on for later drawing, so the state is saved around
            // it; at 1 nothing is set.
            bool saved = imageAlpha != 1.0f;
            if (saved) {
                CGContextSaveGState(context);
                CGContextSetAlpha(context, imageAlpha);
            }
            CGFloat width = CGFloat(CGImageGetWidth(image)), height = CGFloat(CGImageGetHeight(image));
            // Natural size, centred, never scaled: a 100 by 60 image in a 400 by 300 area at (0,
            // 0) lands at (150, 120), and one 500 wide starts at -50.
            HIRect at = CGRectMake(CGRectGetMidX(rect) - width / 2, CGRectGetMidY(rect) - height / 2, width, height);
            // Views are flipped already, so the plain call draws it upright.
            CGContextDrawImage(context, at, image);
            if (saved) CGContextRestoreGState(context);
        }
    }
    if (GetHasBorder()) {
        CGContextSetGrayStrokeColor(context, 0.0f, alpha);
        CGContextStrokeRect(context, rect);
        CGContextSetGrayStrokeColor(context, 0.0f, 1.0f);
    }
}

ControlPartCode TScrollingView::ScrollingViewHitTest(const CGPoint& point) { return HitTest(point); }

OSStatus TScrollingView::ScrollingViewTrack(TCarbonEvent& event, ControlPartCode* part) { return Track(event, part); }

HISize TScrollingView::GetScrollableLineSize() { return fLineSize; }

CGPoint TScrollingView::GetScrollPosition() {
    HIRect frame = Frame();
    return CGPointMake(Negated(frame.origin.x), Negated(frame.origin.y));
}

// The position is taken as given. The container's fInScroll is not set on this path, so it reports
// the change and the bar follows.
void TScrollingView::ScrollTo(CGPoint position) {
    HIRect frame = Frame();
    frame.origin = CGPointMake(Negated(position.x), Negated(position.y));
    SetFrame(frame);
}

void TScrollingView::ScrollToTop() { ScrollTo(CGPointMake(GetScrollPosition().x, 0)); }

// With a height of 1000 and 300 shown the position becomes 700; content of 200 fits and goes to
// the top.
void TScrollingView::ScrollToBottom() {
    CHIView superview = GetCHIView().GetSuperview();
    HIRect frame = Frame();
    CGFloat shown = superview.IsNull() ? 0 : superview.Bounds().size.height;
    if (frame.size.height > shown)
        ScrollTo(CGPointMake(GetScrollPosition().x, frame.size.height - shown));
    else
        ScrollToTop();
}

void TScrollingView::ScrollIntoView() {
    CHIView superview = GetCHIView().GetSuperview();
    if (superview.IsNull()) return;
    // Both are in the superview's coordinates. With 300 shown, a frame from -900 to 100 leaves 200
    // empty below and moves up to -700. Content shorter than the area also takes the second
    // branch, and ScrollToBottom sends it to the top.
    HIRect shown = superview.Bounds(), frame = Frame();
    if (CGRectGetMinY(shown) < CGRectGetMinY(frame))
        ScrollToTop();
    else if (CGRectGetMaxY(shown) > CGRectGetMaxY(frame))
        ScrollToBottom();
}

bool TScrollingView::GetHasBorder() { return fHasBorder; }

void TScrollingView::SetHasBorder(bool hasBorder) {
    if (hasBorder == fHasBorder) return;
    fHasBorder = hasBorder;
    InvalidateScrollingView();
}

bool TScrollingView::GetHasBackground() { return fHasBackground; }

void TScrollingView::SetHasBackground(bool hasBackground) {
    if (hasBackground == fHasBackground) return;
    fHasBackground = hasBackground;
    InvalidateScrollingView();
}

float TScrollingView::GetBackgroundAlpha() { return fBackgroundAlpha; }

void TScrollingView::SetBackgroundAlpha(float alpha) {
    if (alpha == fBackgroundAlpha) return;
    fBackgroundAlpha = alpha;
    InvalidateScrollingView();
}

TCGImageRef& TScrollingView::GetBackgroundImage() { return fBackgroundImage; }

// No comparison here: setting the same image again still redraws.
void TScrollingView::SetBackgroundImage(TCGImageRef& image) {
    fBackgroundImage = image;
    InvalidateScrollingView();
}

float TScrollingView::GetBackgroundImageAlpha() { return fBackgroundImageAlpha; }

void TScrollingView::SetBackgroundImageAlpha(float alpha) {
    if (alpha == fBackgroundImageAlpha) return;
    fBackgroundImageAlpha = alpha;
    InvalidateScrollingView();
}

bool TScrollingView::ScrollingViewDragEnter(DragRef drag) { return DragEnter(drag); }

bool TScrollingView::ScrollingViewDragLeave(DragRef drag) { return DragLeave(drag); }

bool TScrollingView::ScrollingViewDragWithin(DragRef drag) { return DragWithin(drag); }

OSStatus TScrollingView::ScrollingViewDragReceive(DragRef drag) { return DragReceive(drag); }

bool TScrollingView::ScrollingViewCanReceiveDrags() { return CanReceiveDrags(); }

CHIView TScrollingView::NewSystemScrollView(CHIView parent) {
    HIViewRef view = nullptr;
    FailOSErr(HIScrollViewCreate(kHIScrollViewOptionsVertScroll, &view));
    // The creation reference stays with the view in its tree.
    CHIView scrollView(view);
    parent.AddSubview(scrollView);
    scrollView.FitToEnclosure(true, true);
    scrollView.SetHIViewID(kScrollViewID);
    scrollView.Bind(0, HIViewBinder::kGrowHeight | HIViewBinder::kGrowWidth);
    scrollView.Show();
    return scrollView;
}

// Both were made in the window's root, so that they knew their window from
// the start; a view joins another superview only out of its old one.
void TScrollingView::HoldInContainer(CHIView scrollView, CHIView container, CHIView content) {
    content.RemoveFromSuperview();
    // Adding sets off the container's AdoptSubview, so the content is held before the container
    // joins the scroll view and gets asked for sizes.
    container.AddSubview(content);
    content.FitToEnclosure(true, true);
    // Only the width follows the container; the height is left to the content, so it can outgrow
    // the visible area and scroll.
    content.Bind(0, HIViewBinder::kGrowWidth);
    container.RemoveFromSuperview();
    scrollView.AddSubview(container);
    container.Show();
}
