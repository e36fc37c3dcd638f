/*
 * Stateless geometry, drawing and text for a timeline, with the caller passing in the bar, the
 * total length and the marker. Times go through TimeToXPos to become pixels, CalculateMarkerRects
 * builds a marker's three rectangles on that, and DrawMarker paints those same rectangles, so hit
 * tests made with them match the picture.
 */
#include "src/assets/editors/UTimeline.h"

#include <cstdio>

float UTimeline::TimeToXPos(SInt64 time, SInt64 total, const CGRect& rect) {
    // A movie without length has all its times at the bar's start.
    if (total == 0) return float(CGRectGetMinX(rect));
    // The width less one puts the total on the bar's last pixel: with a bar at 12, 101 wide, half
    // the total gives 12 + 0.5 * 100 = 62.
    return float(CGRectGetMinX(rect) + double(time) / double(total) * (CGRectGetWidth(rect) - 1));
}

void UTimeline::DrawTimeline(CGContextRef context, const CGRect& bar, const CGRect&) {
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0.1, 0.1, 1.0, 0.3);
    CGContextFillRect(context, bar);
    CGContextRestoreGState(context);
}

void UTimeline::CalculateMarkerRects(const ViwexMarker& marker, const CGRect& bar, SInt64 total, CGRect& body,
                                     CGRect& beginHandle, CGRect& endHandle) {
    const CGFloat x1 = TimeToXPos(marker.begin, total, bar);
    const CGFloat x2 = TimeToXPos(marker.end, total, bar);
    // The end's own pixel belongs to the body, so a marker without length is still one pixel wide.
    body = CGRectMake(x1, CGRectGetMinY(bar), x2 + 1 - x1, CGRectGetHeight(bar));
    // The handles lie outside the body's two sides, so they don't overlap even on an empty marker.
    beginHandle = CGRectMake(x1 - kHandleSize, CGRectGetMaxY(body), kHandleSize, kHandleSize);
    endHandle = CGRectMake(x2 + 1, CGRectGetMaxY(body), kHandleSize, kHandleSize);
}

void UTimeline::DrawMarker(CGContextRef context, const CGRect&, const CGRect& bar, SInt64 total,
                           const ViwexMarker& marker, bool selected, bool withHandles) {
    CGRect body, beginHandle, endHandle;
    CalculateMarkerRects(marker, bar, total, body, beginHandle, endHandle);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, 0, 0, 0, selected ? 0.5 : 0.2);
    CGContextSetRGBStrokeColor(context, 0, 0, 0, 1);
    CGContextFillRect(context, body);
    CGContextStrokeRect(context, body);
    if (withHandles) {
        for (const CGRect& handle : {beginHandle, endHandle}) {
            CGContextFillRect(context, handle);
            CGContextStrokeRect(context, handle);
        }
    }
    CGContextRestoreGState(context);
}

TCFString UTimeline::BuildTimeString(SInt64 time, SInt64 frameDuration, bool& withHours) {
    // Times count 90000 to the second. With 3000 per frame, 5535000 is 61 seconds and 45000 over,
    // which is frame 15: 01:01.15.
    const SInt64 s = time / 90000;
    const SInt64 frames = frameDuration != 0 ? (time - s * 90000) / frameDuration : 0;
    const SInt64 totalMinutes = s / 60;
    const SInt64 hours = totalMinutes / 60;
    const SInt64 minutes = totalMinutes - hours * 60;
    const SInt64 seconds = s - totalMinutes * 60;
    char text[64];
    withHours = hours > 0;
    if (withHours && frameDuration != 0)
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d.%.2d", int(hours), int(minutes), int(seconds),
                      int(frames));
    else if (withHours)
        std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", int(hours), int(minutes), int(seconds));
    else if (frameDuration != 0)
        std::snprintf(text, sizeof text, "%.2d:%.2d.%.2d", int(minutes), int(seconds), int(frames));
    else
        std::snprintf(text, sizeof text, "%.2d:%.2d", int(minutes), int(seconds));
    return TCFString(text);
}
