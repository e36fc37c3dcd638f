/*
 * Moves regions, rectangles and points between a view and the content view of its window, which
 * each conversion looks up afresh through the view's owner.
 */
#include "src/hiview/views/UHIView.h"

HIViewRef UHIView::ContentViewOf(const CHIView& view) {
    WindowRef owner = view.GetOwner();
    // Remains null for a view without a window.
    HIViewRef content = nullptr;
    if (owner) HIViewFindByID(HIViewGetRoot(owner), kHIViewWindowContentID, &content);
    return content;
}

void UHIView::ConvertToContentView(RgnHandle region, const CHIView& view) {
    HIViewConvertRegion(region, view, ContentViewOf(view));
}

void UHIView::ConvertToContentView(HIRect& rect, const CHIView& view) {
    HIViewConvertRect(&rect, view, ContentViewOf(view));
}

CGPoint UHIView::ConvertFromContentView(CGPoint point, const CHIView& view) {
    HIViewConvertPoint(&point, ContentViewOf(view), view);
    return point;
}

Point UHIView::ConvertFromContentView(Point point, const CHIView& view) {
    CGPoint converted = ConvertFromContentView(CGPointMake(point.h, point.v), view);
    // Point holds v before h, so y goes first; 10.8 becomes 10.
    return Point{SInt16(converted.y), SInt16(converted.x)};
}
