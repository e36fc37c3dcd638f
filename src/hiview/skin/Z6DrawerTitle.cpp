/*
 * Stretches a pooled picture, fetched once in InitializeSelf, over the view's bounds and writes
 * the view's title on top.
 */
#include "src/hiview/skin/Z6DrawerTitle.h"

#include "src/framework/views/CFDraw.h"
#include "src/hiview/skin/UCGImagePool.h"

Z6DrawerTitle::~Z6DrawerTitle() = default;

void Z6DrawerTitle::InitializeSelf(TCarbonEvent&) {
    fCaptionImage = UCGImagePool::GetImage(TCFString("Z6DrawerCaption.png"), TCFString());
}

void Z6DrawerTitle::Draw(RgnHandle, CGContextRef context) {
    HIRect bounds = Bounds();
    // Without its picture the strip still shows its title.
    if (!fCaptionImage.IsNull()) CGContextDrawImage(context, bounds, fCaptionImage.Get());

    Rect box{short(CGRectGetMinY(bounds)), short(CGRectGetMinX(bounds)), short(CGRectGetMaxY(bounds)),
             short(CGRectGetMaxX(bounds))};
    // Only top and left move: a strip 100 wide leaves 86 for the text, and truncEnd cuts a longer
    // title at its end.
    box.top += 1;
    box.left += 14;
    // Keeps the white fill from reaching later drawing in this context.
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CFDraw::DrawString(GetCHIView().GetDescriptor(), CFDrawContext(kThemeSmallSystemFont, kThemeStateActive, context),
                       box, false, truncEnd);
    CGContextRestoreGState(context);
}
