// Coordinate conversions between a view and its window's content view.
#pragma once

#include "src/hiview/views/CHIView.h"

class UHIView {
public:
    static void ConvertToContentView(RgnHandle region, const CHIView& view);
    static void ConvertToContentView(HIRect& rect, const CHIView& view);
    static CGPoint ConvertFromContentView(CGPoint point, const CHIView& view);
    // Through a CGPoint, cut back toward zero.
    static Point ConvertFromContentView(Point point, const CHIView& view);

private:
    static HIViewRef ContentViewOf(const CHIView& view);
};
