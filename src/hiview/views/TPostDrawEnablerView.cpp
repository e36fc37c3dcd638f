#include "src/hiview/views/TPostDrawEnablerView.h"

#include "carbon/hiview/QDCGContext.h"
#include "src/hiview/views/GetTViewFromControl.h"

namespace {

short Truncated(CGFloat value) { return short(value); }

} // namespace

// The context the view system gives this one-point view reaches no further
// than the view; the parent draws over all that shows of it, so it gets a
// context of the whole window port, set to its own coordinates and clipped
// to its visible part.
void TPostDrawEnablerView::Draw(RgnHandle, CGContextRef) {
    CHIView parentView = GetCHIView().GetSuperview();
    TViewPlus* parent = GetTViewFromControl<TViewPlus>(parentView, false);
    WindowRef window = GetOwner();
    if (!parent || !window) return;
    CHIView content = CHIView::FindContentView(window);
    HIRect contentFrame = content.Frame();
    HIRect parentBounds = parentView.Bounds();
    HIViewConvertRect(&parentBounds, parentView, content);
    HIRect visible = parentView.GetVisibleBounds();
    Rect clip{Truncated(CGRectGetMinY(visible)), Truncated(CGRectGetMinX(visible)),
              Truncated(CGRectGetMaxY(visible)), Truncated(CGRectGetMaxX(visible))};
    RgnHandle region = NewRgn();
    RectRgn(region, &clip);

    CGrafPtr port = GetWindowPort(window);
    CGContextRef context = nullptr;
    if (QDBeginCGContext(port, &context) == noErr) {
        Rect portBounds;
        GetPortBounds(port, &portBounds);
        CGContextTranslateCTM(context, 0, portBounds.bottom - portBounds.top);
        CGContextScaleCTM(context, 1, -1);
        CGContextTranslateCTM(context, Truncated(contentFrame.origin.x + parentBounds.origin.x),
                              Truncated(contentFrame.origin.y + parentBounds.origin.y));
        CGContextClipToRect(context, CGRectMake(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
        try {
            parent->PostDraw(region, context);
        } catch (...) {
            // The window still finishes drawing.
        }
        CGContextSynchronize(context);
        QDEndCGContext(port, &context);
    }
    DisposeRgn(region);
}
