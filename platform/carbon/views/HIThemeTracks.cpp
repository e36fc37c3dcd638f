// Progress bars and scroll bars of the theme.
#include "carbon/views/HIThemeControls.h"

#include "base/MacErrors.h"
#include "carbon/hiview/HIView.h"
#include "carbon/views/ThemePaint.h"

#include <algorithm>
#include <cmath>

namespace {

// Measure, ScrollBar and HIThemeGetTrackPartBounds share this length, which keeps the arrow boxes
// drawn and the arrow boxes hit the same.
constexpr CGFloat kArrowLength = 16;
constexpr CGFloat kMinimumThumb = 16;
// Keep this a whole number that divides 256: Indeterminate takes the phase modulo its int value,
// and the progress bar view counts its phase in a UInt8 that wraps at 256.
constexpr CGFloat kStripePeriod = 16;

bool IsProgress(ThemeTrackKind kind) {
    return kind == kThemeMediumProgressBar || kind == kThemeLargeProgressBar;
}

bool IsIndeterminate(ThemeTrackKind kind) {
    return kind == kThemeMediumIndeterminateBar || kind == kThemeLargeIndeterminateBar;
}

// Any other enable state greys the bar, hides a scroll bar's thumb and makes HIThemeHitTestTrack
// miss.
bool Enabled(const HIThemeTrackDrawInfo& info) {
    return info.enableState == kThemeTrackActive;
}

void Groove(CGContextRef c, CGRect r, const HIThemeTrackDrawInfo& info) {
    theme::FillRect(c, r, theme::kProgressGroove);
    theme::Fill(c, Enabled(info) ? theme::kFrame : theme::kFrameInactive);
    theme::FrameInside(c, r, 1);
}

void FillPart(CGContextRef c, const HIThemeTrackDrawInfo& info) {
    if (Enabled(info)) theme::Fill(c, theme::kProgressFill);
    else theme::Fill(c, theme::kProgressInactive);
}

void Progress(CGContextRef c, CGRect r, const HIThemeTrackDrawInfo& info) {
    Groove(c, r, info);
    // The subtraction is done in double because SInt32 limits far apart, such as -2147483648 and
    // 2147483647, would overflow.
    double range = double(info.max) - double(info.min);
    // An empty or reversed range gives 0 and never divides. A value outside the limits is held to
    // an empty or a full bar.
    double part = range > 0 ? std::clamp((double(info.value) - info.min) / range, 0.0, 1.0) : 0.0;
    CGRect inside = CGRectInset(r, 1, 1);
    // CGRectInset gives the null rectangle when the bar is under 2 units wide or high, and then
    // there is no room inside the groove's frame.
    if (CGRectIsNull(inside)) return;
    FillPart(c, info);
    // Rounding down keeps the fill's end on a whole unit: 50 in a range of 0 to 200 over an inside
    // 98 wide gives 24.5, drawn as 24.
    CGContextFillRect(c, CGRectMake(CGRectGetMinX(inside), CGRectGetMinY(inside),
                                    std::floor(CGRectGetWidth(inside) * part), CGRectGetHeight(inside)));
}

// Slanted stripes, half of each period filled, moved along by the phase.
void Indeterminate(CGContextRef c, CGRect r, const HIThemeTrackDrawInfo& info) {
    Groove(c, r, info);
    CGRect inside = CGRectInset(r, 1, 1);
    if (CGRectIsNull(inside)) return;
    CGContextSaveGState(c);
    // Stripes start before the inside and run past its end; the clip cuts them off so that they
    // spare the groove's frame.
    CGContextClipToRect(c, inside);
    FillPart(c, info);
    CGFloat h = CGRectGetHeight(inside), top = CGRectGetMinY(inside);
    CGFloat shift = CGFloat(info.trackInfo.progress.phase % int(kStripePeriod));
    // Each stripe leans right by h, so the first must start at least h before the left edge, and
    // one period more leaves no gap when the shift moves them right. With the inside at x 1, 18
    // high, and phase 18, the shift is 2 and the first x is 1 - 18 - 16 + 2 = -31.
    for (CGFloat x = CGRectGetMinX(inside) - h - kStripePeriod + shift; x < CGRectGetMaxX(inside);
         x += kStripePeriod) {
        CGContextMoveToPoint(c, x, top + h);
        CGContextAddLineToPoint(c, x + h, top);
        CGContextAddLineToPoint(c, x + h + kStripePeriod / 2, top);
        CGContextAddLineToPoint(c, x + kStripePeriod / 2, top + h);
        CGContextClosePath(c);
    }
    // The loop only gathers outlines; this one call fills them all.
    CGContextFillPath(c);
    CGContextRestoreGState(c);
}

// --- Scroll bars, measured along their length (x of a horizontal bar, y of
// a vertical one).

struct BarGeometry {
    bool horizontal;
    CGRect bounds;
    CGFloat start, length; // of the whole bar
    CGFloat trackStart, trackLength;
    // While this is false, thumbStart and thumbLength stay 0 and must not be used as a position.
    bool thumbShown;
    CGFloat thumbStart, thumbLength;
};

// The one source of scroll bar layout for drawing, part bounds and hit testing. A vertical bar 200
// long with limits 0 to 300, view size 100 and value 150 has a track of 200 - 32 = 168, a thumb of
// 168 * 100 / 400 = 42, and a thumb start of 16 + (168 - 42) * 0.5 = 79 from the bar's start.
BarGeometry Measure(const HIThemeTrackDrawInfo& info) {
    BarGeometry g{};
    g.bounds = CGRectStandardize(info.bounds);
    g.horizontal = (info.attributes & kThemeTrackHorizontal) != 0;
    g.start = g.horizontal ? CGRectGetMinX(g.bounds) : CGRectGetMinY(g.bounds);
    g.length = g.horizontal ? CGRectGetWidth(g.bounds) : CGRectGetHeight(g.bounds);
    g.trackStart = g.start + kArrowLength;
    // A bar shorter than its two arrows gets a track of 0, not a negative one.
    g.trackLength = std::max<CGFloat>(0, g.length - 2 * kArrowLength);
    double range = double(info.max) - double(info.min);
    double view = std::max<SInt32>(info.trackInfo.scrollbar.viewsize, 0);
    // The whole content is the range plus one view, since the value stops one view before the
    // content's end.
    CGFloat thumb = range > 0 ? CGFloat(std::round(g.trackLength * (view / (range + view)))) : 0;
    // A view size of 0 or a very long range still gives a thumb that can be grabbed. As a result a
    // bar under 48 long, with a track under 16, shows none.
    thumb = std::max(thumb, kMinimumThumb);
    g.thumbShown = Enabled(info) && range > 0 && thumb <= g.trackLength;
    // Leaving here also keeps a range of 0 from the division below.
    if (!g.thumbShown) return g;
    g.thumbLength = thumb;
    double part = std::clamp((double(info.value) - info.min) / range, 0.0, 1.0);
    // The value moves the thumb over the track less the thumb's own length, so at the maximum the
    // thumb ends where the track does.
    g.thumbStart = g.trackStart + CGFloat(std::round((g.trackLength - thumb) * part));
    return g;
}

// Turns a stretch along the bar into a rectangle that takes the bar's full thickness, so callers
// need not care which way the bar runs.
CGRect Along(const BarGeometry& g, CGFloat start, CGFloat length) {
    if (g.horizontal) return CGRectMake(start, CGRectGetMinY(g.bounds), length, CGRectGetHeight(g.bounds));
    return CGRectMake(CGRectGetMinX(g.bounds), start, CGRectGetWidth(g.bounds), length);
}

// A triangle pointing towards the bar's start (forward false) or its end.
void Arrow(CGContextRef c, const BarGeometry& g, CGRect box, bool forward) {
    CGFloat mx = std::floor(CGRectGetMidX(box)), my = std::floor(CGRectGetMidY(box));
    // The sign sets the direction: the point lies at centre + tip and the base at centre - tip. In
    // a box from 0 to 16 the forward arrow points at 11.5 with its base at 4.5.
    CGFloat tip = forward ? 3.5f : -3.5f;
    if (g.horizontal) {
        CGContextMoveToPoint(c, mx + tip, my);
        CGContextAddLineToPoint(c, mx - tip, my - 4);
        CGContextAddLineToPoint(c, mx - tip, my + 4);
    } else {
        CGContextMoveToPoint(c, mx, my + tip);
        CGContextAddLineToPoint(c, mx - 4, my - tip);
        CGContextAddLineToPoint(c, mx + 4, my - tip);
    }
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void ScrollBar(CGContextRef c, const HIThemeTrackDrawInfo& info) {
    BarGeometry g = Measure(info);
    bool enabled = Enabled(info);
    theme::FillRect(c, g.bounds, theme::kTrack);
    theme::Fill(c, enabled ? theme::kFrame : theme::kFrameInactive);
    theme::FrameInside(c, g.bounds, 1);
    CGRect before = Along(g, g.start, kArrowLength), after = Along(g, g.start + g.length - kArrowLength, kArrowLength);
    for (CGRect box : {before, after}) {
        // One unit is left free on each side for the box's frame.
        theme::FillRect(c, CGRectInset(box, 1, 1), enabled ? theme::kBody : theme::kBodyInactive);
        theme::Fill(c, enabled ? theme::kFrame : theme::kFrameInactive);
        theme::FrameInside(c, box, 1);
    }
    theme::Fill(c, enabled ? theme::kMark : theme::kMarkInactive);
    Arrow(c, g, before, false);
    Arrow(c, g, after, true);
    if (!g.thumbShown) return;
    // The drawn thumb is smaller than the indicator part: 1 unit at each end and 3 on each side.
    // On a bar 15 wide, a thumb of 42 is painted 9 by 40, yet a click across the full 15 still
    // hits it.
    CGRect thumb = CGRectInset(Along(g, g.thumbStart, g.thumbLength), g.horizontal ? 1 : 3, g.horizontal ? 3 : 1);
    theme::Fill(c, theme::kThumb);
    theme::AddRoundedRect(c, thumb, 4);
    CGContextFillPath(c);
}

} // namespace

// Picks the drawing by kind; a kind it does not know draws nothing and returns paramErr. The
// helpers change the fill colour freely, because the state saved here is restored on each path
// after the save.
OSStatus HIThemeDrawTrack(const HIThemeTrackDrawInfo* inDrawInfo, const HIRect*, CGContextRef inContext,
                          HIThemeOrientation) {
    if (!inDrawInfo || !inContext) return paramErr;
    CGRect r = CGRectStandardize(inDrawInfo->bounds);
    CGContextSaveGState(inContext);
    OSStatus status = noErr;
    if (IsProgress(inDrawInfo->kind)) Progress(inContext, r, *inDrawInfo);
    else if (IsIndeterminate(inDrawInfo->kind)) Indeterminate(inContext, r, *inDrawInfo);
    else if (inDrawInfo->kind == kThemeMediumScrollBar) ScrollBar(inContext, *inDrawInfo);
    else status = paramErr;
    CGContextRestoreGState(inContext);
    return status;
}

// Works from the same Measure as the drawing. With a thumb the five parts cover the bar end to
// end; without one only the two arrows exist and the rest return errInvalidPartCode.
OSStatus HIThemeGetTrackPartBounds(const HIThemeTrackDrawInfo* inDrawInfo, ControlPartCode inPartCode,
                                   HIRect* outPartBounds) {
    if (!inDrawInfo || !outPartBounds || inDrawInfo->kind != kThemeMediumScrollBar) return paramErr;
    BarGeometry g = Measure(*inDrawInfo);
    switch (inPartCode) {
    case kControlUpButtonPart:
        *outPartBounds = Along(g, g.start, kArrowLength);
        return noErr;
    case kControlDownButtonPart:
        *outPartBounds = Along(g, g.start + g.length - kArrowLength, kArrowLength);
        return noErr;
    case kControlIndicatorPart:
        if (!g.thumbShown) return errInvalidPartCode;
        *outPartBounds = Along(g, g.thumbStart, g.thumbLength);
        return noErr;
    case kControlPageUpPart:
        // With the thumb at the track's start this area has length 0, which is still noErr; an
        // empty rectangle contains no point, so it cannot be hit.
        if (!g.thumbShown) return errInvalidPartCode;
        *outPartBounds = Along(g, g.trackStart, g.thumbStart - g.trackStart);
        return noErr;
    case kControlPageDownPart: {
        if (!g.thumbShown) return errInvalidPartCode;
        // In the example at Measure the thumb runs from 79 to 121 and the track ends at 184, which
        // leaves 63 for this part.
        CGFloat end = g.thumbStart + g.thumbLength;
        *outPartBounds = Along(g, end, g.trackStart + g.trackLength - end);
        return noErr;
    }
    default:
        return errInvalidPartCode;
    }
}

Boolean HIThemeHitTestTrack(const HIThemeTrackDrawInfo* inDrawInfo, const HIPoint* inMousePoint,
                            ControlPartCode* outPartHit) {
    // Cleared first, so each miss leaves kControlNoPart behind.
    if (outPartHit) *outPartHit = kControlNoPart;
    if (!inDrawInfo || !inMousePoint || !Enabled(*inDrawInfo)) return false;
    for (ControlPartCode part : {kControlUpButtonPart, kControlDownButtonPart, kControlIndicatorPart,
                                 kControlPageUpPart, kControlPageDownPart}) {
        HIRect r;
        // A part without bounds is passed over. A progress bar gets paramErr for each part and so
        // is never hit.
        if (HIThemeGetTrackPartBounds(inDrawInfo, part, &r) == noErr && CGRectContainsPoint(r, *inMousePoint)) {
            if (outPartHit) *outPartHit = part;
            return true;
        }
    }
    return false;
}

// This is the distance the thumb can travel, not the full track: 168 - 42 = 126 in the example at
// Measure. It is 0 when no thumb shows, so check it before dividing by it.
CGFloat HIThemeGetScrollBarTrackLength(const HIThemeTrackDrawInfo* inDrawInfo) {
    if (!inDrawInfo) return 0;
    BarGeometry g = Measure(*inDrawInfo);
    return g.thumbShown ? g.trackLength - g.thumbLength : 0;
}
