#include "src/hiview/TPostDrawEnablerView.h"

#include "src/hiview/GetTViewFromControl.h"

void TPostDrawEnablerView::Draw(RgnHandle region, CGContextRef context) {
    CHIView parentView = GetCHIView().GetSuperview();
    TViewPlus* parent = GetTViewFromControl<TViewPlus>(parentView, false);
    if (!parent || !context) return;
    CGContextSaveGState(context);
    // The context starts at this view's bounds; the parent draws in its own
    // coordinates and no further than what of it is visible.
    HIRect origin = CGRectZero;
    HIViewConvertRect(&origin, parentView, GetViewRef());
    CGContextTranslateCTM(context, origin.origin.x, origin.origin.y);
    CGContextClipToRect(context, parentView.GetVisibleBounds());
    try {
        parent->PostDraw(region, context);
    } catch (...) {
        // The window still finishes drawing.
    }
    CGContextRestoreGState(context);
}
