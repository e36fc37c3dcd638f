// Push, pop-up, check and radio buttons of the theme.
#include "carbon/views/HIThemeControls.h"

#include "base/MacErrors.h"
#include "carbon/views/ThemePaint.h"

#include <cmath>

namespace {

constexpr CGFloat kMarkSize = 14;
constexpr CGFloat kLabelGap = 6;
constexpr CGFloat kArrowsWidth = 18;

// A pressed button counts as active; only the inactive state gets the lighter greys.
bool Active(ThemeDrawState state) {
    return state != kThemeStateInactive;
}

theme::Grey Outline(ThemeDrawState state) {
    return Active(state) ? theme::kFrame : theme::kFrameInactive;
}

theme::Grey MarkColour(ThemeDrawState state) {
    return Active(state) ? theme::kMark : theme::kMarkInactive;
}

void Body(CGContextRef c, CGRect r, CGFloat radius, ThemeDrawState state) {
    // Pressed is tested first because Active is true for it as well, and the second branch would
    // give it the ordinary body.
    if (state == kThemeStatePressed) theme::RoundedBody(c, r, radius, theme::kPressed, Outline(state));
    else theme::RoundedBody(c, r, radius, Active(state) ? theme::kBody : theme::kBodyInactive, Outline(state));
}

// The ring of the default button lies in the two points around the body.
CGRect PushButton(CGContextRef c, CGRect bounds, const HIThemeButtonDrawInfo& info) {
    CGRect body = CGRectInset(bounds, 2, 2);
    if (info.adornment & kThemeAdornmentDefault) {
        if (Active(info.state)) theme::Fill(c, theme::kDefaultRing);
        else theme::Fill(c, theme::kFrameInactive);
        // Fills the whole bounds, and the body drawn afterwards covers all but the outer 2 points,
        // so the order makes the ring. Its radius of 6 is the body's 4 plus those 2, which keeps
        // the corners even.
        theme::AddRoundedRect(c, bounds, 6);
        CGContextFillPath(c);
    }
    Body(c, body, 4, info.state);
    return CGRectInset(body, 4, 0);
}

// Uses the fill colour already set. The tip may lie on either side of the base, so the same code
// draws both arrows.
void Triangle(CGContextRef c, CGFloat midX, CGFloat tipY, CGFloat baseY) {
    CGContextMoveToPoint(c, midX - 3.5f, baseY);
    CGContextAddLineToPoint(c, midX + 3.5f, baseY);
    CGContextAddLineToPoint(c, midX, tipY);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

CGRect PopupButton(CGContextRef c, CGRect bounds, const HIThemeButtonDrawInfo& info) {
    CGRect body = CGRectInset(bounds, 2, 2);
    Body(c, body, 4, info.state);
    CGFloat arrowsLeft = CGRectGetMaxX(body) - kArrowsWidth;
    theme::FillRect(c, CGRectMake(arrowsLeft, CGRectGetMinY(body) + 1, 1, CGRectGetHeight(body) - 2),
                    Outline(info.state));
    theme::Fill(c, MarkColour(info.state));
    CGFloat midX = arrowsLeft + kArrowsWidth / 2, midY = std::floor(CGRectGetMidY(body));
    // The two bases lie 1 point to either side of the middle, so the arrows point away from each
    // other with a gap of 2 points.
    Triangle(c, midX, midY - 6, midY - 1);
    Triangle(c, midX, midY + 6, midY + 1);
    // The label starts 8 points inside the body and ends 4 before the dividing line. With the body
    // from 2 to 98 that line is at 80, and the label runs from 10 to 76.
    return CGRectMake(CGRectGetMinX(body) + 8, CGRectGetMinY(body), arrowsLeft - CGRectGetMinX(body) - 12,
                      CGRectGetHeight(body));
}

CGRect MarkBox(CGRect bounds) {
    // Rounded down to keep the mark on whole points: in bounds 19 high from 0, 9.5 - 7 = 2.5
    // becomes 2.
    return CGRectMake(CGRectGetMinX(bounds) + 1, std::floor(CGRectGetMidY(bounds) - kMarkSize / 2), kMarkSize,
                      kMarkSize);
}

// The three points are fixed for a box of 14 points, with y growing downwards, so they must change
// along with kMarkSize. The state is saved because the line's width, caps and joins are set here.
void CheckMark(CGContextRef c, CGRect box, ThemeDrawState state) {
    CGFloat x = CGRectGetMinX(box), y = CGRectGetMinY(box);
    CGContextSaveGState(c);
    CGContextSetGrayStrokeColor(c, MarkColour(state).level, 1);
    CGContextSetLineWidth(c, 2);
    CGContextSetLineCap(c, kCGLineCapRound);
    CGContextSetLineJoin(c, kCGLineJoinRound);
    CGContextMoveToPoint(c, x + 3.5f, y + 7);
    CGContextAddLineToPoint(c, x + 6, y + 10.5f);
    CGContextAddLineToPoint(c, x + 10.5f, y + 3.5f);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

void MixedMark(CGContextRef c, CGRect box, ThemeDrawState state) {
    // Centred in the 14-point box: 3 + 8 + 3 across and 6 + 2 + 6 down.
    theme::FillRect(c, CGRectMake(CGRectGetMinX(box) + 3, CGRectGetMinY(box) + 6, 8, 2), MarkColour(state));
}

CGRect CheckBox(CGContextRef c, CGRect bounds, const HIThemeButtonDrawInfo& info) {
    CGRect box = MarkBox(bounds);
    Body(c, box, 2, info.state);
    if (info.value == kThemeButtonOn) CheckMark(c, box, info.state);
    else if (info.value == kThemeButtonMixed) MixedMark(c, box, info.state);
    // The label takes the rest of the width: in bounds from 0 to 100 the box ends at 15, so the
    // label starts at 21 and is 79 wide.
    CGFloat left = CGRectGetMaxX(box) + kLabelGap;
    return CGRectMake(left, CGRectGetMinY(bounds), CGRectGetMaxX(bounds) - left, CGRectGetHeight(bounds));
}

CGRect RadioButton(CGContextRef c, CGRect bounds, const HIThemeButtonDrawInfo& info) {
    CGRect box = MarkBox(bounds);
    // The outline is a full disc, and the one drawn over it is 1 point smaller all round, which
    // leaves a ring 1 point wide. The dot comes last, 14 - 8 = 6 points across.
    theme::Fill(c, Outline(info.state));
    CGContextFillEllipseInRect(c, box);
    if (info.state == kThemeStatePressed) theme::Fill(c, theme::kPressed);
    else theme::Fill(c, Active(info.state) ? theme::kBody : theme::kBodyInactive);
    CGContextFillEllipseInRect(c, CGRectInset(box, 1, 1));
    if (info.value == kThemeButtonOn) {
        theme::Fill(c, MarkColour(info.state));
        CGContextFillEllipseInRect(c, CGRectInset(box, 4, 4));
    } else if (info.value == kThemeButtonMixed) {
        MixedMark(c, box, info.state);
    }
    CGFloat left = CGRectGetMaxX(box) + kLabelGap;
    return CGRectMake(left, CGRectGetMinY(bounds), CGRectGetMaxX(bounds) - left, CGRectGetHeight(bounds));
}

} // namespace

OSStatus HIThemeDrawButton(const HIRect* inBounds, const HIThemeButtonDrawInfo* inDrawInfo, CGContextRef inContext,
                           HIThemeOrientation, HIRect* outLabelRect) {
    if (!inBounds || !inDrawInfo || !inContext) return paramErr;
    // A rectangle with negative width or height is turned into the same area with positive ones,
    // so the helpers can measure from its left and top. The label's rectangle follows from this
    // form.
    CGRect bounds = CGRectStandardize(*inBounds);
    CGRect label{};
    // The helpers set fill colours freely; saving here and restoring on both ways out keeps that
    // from the caller.
    CGContextSaveGState(inContext);
    switch (inDrawInfo->kind) {
    case kThemePushButton:
        label = PushButton(inContext, bounds, *inDrawInfo);
        break;
    case kThemePopupButton:
        label = PopupButton(inContext, bounds, *inDrawInfo);
        break;
    case kThemeCheckBox:
        label = CheckBox(inContext, bounds, *inDrawInfo);
        break;
    case kThemeRadioButton:
        label = RadioButton(inContext, bounds, *inDrawInfo);
        break;
    default:
        // An unknown kind must undo the save as well before leaving. Nothing has been drawn by
        // then, and outLabelRect is left untouched.
        CGContextRestoreGState(inContext);
        return paramErr;
    }
    CGContextRestoreGState(inContext);
    if (outLabelRect) *outLabelRect = label;
    return noErr;
}
