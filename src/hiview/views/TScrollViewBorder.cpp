#include "src/hiview/views/TScrollViewBorder.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/windows/MacWindows.h"

#include <cmath>

namespace {

Rect TruncatedRect(const HIRect& r) {
    return Rect{SInt16(std::trunc(CGRectGetMinY(r))), SInt16(std::trunc(CGRectGetMinX(r))),
                SInt16(std::trunc(CGRectGetMaxY(r))), SInt16(std::trunc(CGRectGetMaxX(r)))};
}

} // namespace

void TScrollViewBorder::Draw(RgnHandle, CGContextRef) {
    WindowRef window = GetOwner();
    if (!window) return;
    // The frame is drawn with QuickDraw in the window's port, which counts
    // from the root view; the bounds are whole points first so that the
    // one-pixel frame lands on pixels.
    Rect frame = TruncatedRect(Bounds());
    HIPoint offset = CGPointZero;
    HIViewConvertPoint(&offset, GetViewRef(), nullptr);
    OffsetRect(&frame, SInt16(std::trunc(offset.x)), SInt16(std::trunc(offset.y)));
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    SetPortWindowPort(window);
    DrawThemeListBoxFrame(&frame, GetCurrentThemeDrawState());
    SetPort(savedPort);
}

OSStatus TScrollViewBorder::GetRegion(ControlPartCode part, RgnHandle region) {
    if (part != kControlStructureMetaPart) return TContainerView::GetRegion(part, region);
    Rect structure = TruncatedRect(Bounds());
    InsetRect(&structure, -kStructureOutset, -kStructureOutset);
    RectRgn(region, &structure);
    return noErr;
}
