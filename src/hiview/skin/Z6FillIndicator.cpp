#include "src/hiview/skin/Z6FillIndicator.h"

#include "src/foundation/system/UCarbon.h"
#include "src/foundation/system/UEvents.h"
#include "src/hiview/skin/UCGImagePool.h"

#include <numbers>

Z6FillIndicator::~Z6FillIndicator() = default;

void Z6FillIndicator::InitializeSelf(TCarbonEvent&) {
    fFullImage = UCGImagePool::GetImage(TCFString("Z6FillIndicatorFull.png"), TCFString());
    fEmptyImage = UCGImagePool::GetImage(TCFString("Z6FillIndicatorEmpty.png"), TCFString());
}

// A maximum of 0 or less (no medium seen yet) shows an empty gauge rather
// than a division by zero.
double Z6FillIndicator::CalculateCurrentP() const {
    SInt32 maximum = GetMaximum();
    if (maximum <= 0) return 0.0;
    return double(GetValue()) / double(maximum);
}

void Z6FillIndicator::Draw(RgnHandle, CGContextRef context) {
    if (fFraction == kUnset) fFraction = CalculateCurrentP();
    HIRect bounds = Bounds();
    CGImageRef empty = fEmptyImage.Get();
    CGRect picture = CGRectMake(bounds.origin.x, bounds.origin.y, empty ? CGFloat(CGImageGetWidth(empty)) : 0,
                                empty ? CGFloat(CGImageGetHeight(empty)) : 0);
    if (empty) CGContextDrawImage(context, picture, empty);
    if (fFraction <= 0 || fFullImage.IsNull()) return;

    // The sector turns about the bottom-right corner from pointing left
    // toward straight up, which it reaches at a fraction of 1.
    CGRect inner = CGRectInset(picture, 3, 3);
    CGFloat cx = CGRectGetMaxX(inner), cy = CGRectGetMaxY(inner);
    constexpr double pi = std::numbers::pi;
    CGContextSaveGState(context);
    CGContextBeginPath(context);
    CGContextMoveToPoint(context, cx, cy);
    CGContextAddArc(context, cx, cy, CGRectGetWidth(inner), pi, pi + pi / 2 * fFraction, 0);
    CGContextClosePath(context);
    CGContextClip(context);
    CGContextDrawImage(context, picture, fFullImage.Get());
    CGContextRestoreGState(context);
}

OSStatus Z6FillIndicator::ValueChanged() {
    // Out of a window there is nothing to animate, but the new fraction is
    // still taken, so the gauge shows it once it is back in a window.
    if (fFraction != kUnset && fPreviousFraction != kUnset && GetOwner())
        Animate(CalculateCurrentP());
    else
        fFraction = CalculateCurrentP();
    fPreviousFraction = fFraction;
    Invalidate();
    return eventNotHandledErr;
}

void Z6FillIndicator::Animate(double target) {
    fFraction = fPreviousFraction;
    double step = (target - fPreviousFraction) / kAnimationSteps;
    for (int i = 0; i < kAnimationSteps; ++i) {
        fFraction += step;
        Invalidate();
        UCarbon::UpdateNibWindow(GetOwner());
        UEvents::Wait(1);
    }
    fFraction = target;
}
