// Tabs and their pane, group boxes, text frames and the focus ring of the
// theme: straight bands on whole pixels.
#include "carbon/views/HIThemeControls.h"

#include "base/MacErrors.h"
#include "carbon/views/ThemePaint.h"

namespace {

// Anything but kThemeStateInactive counts as active, so a pressed state keeps the active colours
// too.
bool Active(ThemeDrawState state) {
    return state != kThemeStateInactive;
}

theme::Grey FrameGrey(bool active) {
    return active ? theme::kFrame : theme::kFrameInactive;
}

} // namespace

OSStatus HIThemeDrawTab(const HIRect* inRect, const HIThemeTabDrawInfo* inDrawInfo, CGContextRef inContext,
                        HIThemeOrientation) {
    if (!inRect || !inDrawInfo || !inContext) return paramErr;
    CGRect r = CGRectStandardize(*inRect);
    ThemeTabStyle style = inDrawInfo->style;
    bool front = style == kThemeTabFront || style == kThemeTabFrontInactive;
    // A style not listed here counts as inactive, and one that front does not list either is drawn
    // as a tab behind.
    bool active = style == kThemeTabFront || style == kThemeTabNonFront || style == kThemeTabNonFrontPressed;
    CGContextSaveGState(inContext);
    // No line is stroked: the whole shape is filled in the frame colour, then a copy one unit
    // smaller on each side is filled over it, which leaves a border one unit wide. The corner
    // radius drops from 4 to 3 with the inset, so the border keeps its width round the corners.
    theme::Fill(inContext, FrameGrey(active));
    theme::AddRoundedRect(inContext, r, 4);
    CGContextFillPath(inContext);
    // A front tab is white even when inactive; active only chooses the colour of an unpressed tab
    // behind.
    if (style == kThemeTabNonFrontPressed) theme::Fill(inContext, theme::kPressed);
    else if (front) theme::Fill(inContext, theme::kWhite);
    else theme::Fill(inContext, active ? theme::kTabBehind : theme::kPaneInactive);
    theme::AddRoundedRect(inContext, CGRectInset(r, 1, 1), 3);
    CGContextFillPath(inContext);
    CGContextRestoreGState(inContext);
    return noErr;
}

OSStatus HIThemeDrawTabPane(const HIRect* inRect, const HIThemeTabPaneDrawInfo* inDrawInfo, CGContextRef inContext,
                            HIThemeOrientation) {
    if (!inRect || !inDrawInfo || !inContext) return paramErr;
    CGRect r = CGRectStandardize(*inRect);
    bool active = Active(inDrawInfo->state);
    CGContextSaveGState(inContext);
    theme::FillRect(inContext, r, active ? theme::kPane : theme::kPaneInactive);
    // The frame comes after the fill, which covers all of r and would paint over it.
    theme::Fill(inContext, FrameGrey(active));
    theme::FrameInside(inContext, r, 1);
    CGContextRestoreGState(inContext);
    return noErr;
}

OSStatus HIThemeDrawGroupBox(const HIRect* inRect, const HIThemeGroupBoxDrawInfo* inDrawInfo, CGContextRef inContext,
                             HIThemeOrientation) {
    if (!inRect || !inDrawInfo || !inContext) return paramErr;
    CGRect r = CGRectStandardize(*inRect);
    bool active = Active(inDrawInfo->state);
    CGContextSaveGState(inContext);
    if (inDrawInfo->kind == kHIThemeGroupBoxKindSecondary) {
        theme::Fill(inContext, theme::Grey{(active ? 0xB3 : 0xD4) / 255.0f});
        theme::FrameInside(inContext, r, 1);
    } else {
        theme::Fill(inContext, FrameGrey(active));
        theme::FrameInside(inContext, r, 1);
        CGFloat x = CGRectGetMinX(r), y = CGRectGetMinY(r), w = CGRectGetWidth(r), h = CGRectGetHeight(r);
        // Below this size the left band, h - 3 high, would have no height or a negative one.
        if (w > 3 && h > 3) {
            theme::Fill(inContext, theme::kWhite);
            // The left band starts one row below the top band, so they share no pixel. A box of
            // 100 by 50 at 0,0 gets a top band 98 wide at 1,1 and a left band from y 2 to y 49,
            // where the bottom frame begins.
            CGRect bevel[] = {CGRectMake(x + 1, y + 1, w - 2, 1), CGRectMake(x + 1, y + 2, 1, h - 3)};
            CGContextFillRects(inContext, bevel, 2);
        }
    }
    CGContextRestoreGState(inContext);
    return noErr;
}

OSStatus HIThemeDrawFocusRect(const HIRect* inRect, Boolean inHasFocus, CGContextRef inContext, HIThemeOrientation) {
    if (!inRect || !inContext) return paramErr;
    if (!inHasFocus) return noErr;
    CGContextSaveGState(inContext);
    theme::Fill(inContext, theme::kFocusRing);
    // Growing the rectangle by the ring's own width puts the ring around inRect and not over it: x
    // from 0 to 100 becomes -3 to 103.
    theme::FrameInside(inContext, CGRectInset(CGRectStandardize(*inRect), -3, -3), 3);
    CGContextRestoreGState(inContext);
    return noErr;
}

OSStatus HIThemeDrawFrame(const HIRect* inRect, const HIThemeFrameDrawInfo* inDrawInfo, CGContextRef inContext,
                          HIThemeOrientation orientation) {
    if (!inRect || !inDrawInfo || !inContext) return paramErr;
    CGRect r = CGRectStandardize(*inRect);
    bool active = Active(inDrawInfo->state);
    // The frame lies one unit outside inRect, so the content keeps its full area. A field of 80 by
    // 20 at 10,10 is framed by 82 by 22 at 9,9.
    CGRect outer = CGRectInset(r, -1, -1);
    CGContextSaveGState(inContext);
    theme::Fill(inContext, FrameGrey(active));
    theme::FrameInside(inContext, outer, 1);
    // This recolours the top row of the frame just drawn, so it has to follow FrameInside.
    if (active && inDrawInfo->kind == kHIThemeFrameTextFieldSquare)
        theme::FillRect(inContext, CGRectMake(CGRectGetMinX(outer), CGRectGetMinY(outer), CGRectGetWidth(outer), 1),
                        theme::kEditTop);
    CGContextRestoreGState(inContext);
    // The ring goes round the frame, not round inRect, so a focused field paints up to 4 units
    // beyond the rectangle passed in.
    if (inDrawInfo->isFocused) return HIThemeDrawFocusRect(&outer, true, inContext, orientation);
    return noErr;
}
