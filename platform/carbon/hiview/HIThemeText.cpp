// Theme text into Core Graphics contexts, through the theme text of the
// Appearance Manager.
#include "carbon/hiview/HITheme.h"

#include "base/MacErrors.h"

#include <cmath>

namespace {

// Asking for truncation forces a single line even without the strongly vertical option, so such
// text is never wrapped.
bool OneLine(const HIThemeTextInfo& info) {
    return (info.options & kHIThemeTextBoxOptionStronglyVertical) ||
           info.truncationPosition != kHIThemeTextTruncationNone;
}

// Any value other than centre or right falls back to left.
SInt16 Justification(HIThemeTextHorizontalFlush flush) {
    switch (flush) {
    case kHIThemeTextHorizontalFlushCenter:
        return teJustCenter;
    case kHIThemeTextHorizontalFlushRight:
        return teJustRight;
    default:
        return teJustLeft;
    }
}

// The text as drawn: shortened to the width when the info asks for it.
CFStringRef Shown(CFStringRef text, const HIThemeTextInfo& info, CGFloat width, Boolean* truncated) {
    // TruncateThemeText shortens the string in place, so it works on a copy and the caller's text
    // stays whole. The caller of this function owns the copy and releases it.
    CFMutableStringRef copy = CFStringCreateMutableCopy(nullptr, 0, text);
    *truncated = false;
    if (info.truncationPosition != kHIThemeTextTruncationNone) {
        TruncCode where = info.truncationPosition == kHIThemeTextTruncationMiddle ? truncMiddle : truncEnd;
        // The width is rounded down so the shortened text cannot exceed the box: 100.7 truncates
        // at 100.
        TruncateThemeText(copy, info.fontID, info.state, SInt16(std::floor(width)), where, truncated);
    }
    return copy;
}

} // namespace

OSStatus HIThemeDrawTextBox(CFStringRef inString, const HIRect* inBounds, HIThemeTextInfo* inTextInfo,
                            CGContextRef inContext, HIThemeOrientation) {
    if (!inString || !inBounds || !inTextInfo || !inContext) return paramErr;
    // A box with negative sizes is turned round first, since the width and the offsets below count
    // from its top-left: x 50, width -20 becomes x 30, width 20.
    HIRect box = CGRectStandardize(*inBounds);
    Boolean truncated = false;
    CFStringRef shown = Shown(inString, *inTextInfo, box.size.width, &truncated);
    inTextInfo->truncationHappened = truncated;
    bool wrap = !OneLine(*inTextInfo);
    CGFloat height = 0;
    // Measures the shortened text, not the original; width 0 asks for one line.
    HIThemeGetTextDimensions(shown, wrap ? box.size.width : 0, inTextInfo, nullptr, &height, nullptr);
    CGFloat top = box.origin.y;
    // A box at y 10, 40 high, with text 15 high starts at 10 + floor(12.5) = 22. Text taller than
    // the box gives a negative offset and starts above it.
    if (inTextInfo->verticalFlushness == kHIThemeTextVerticalFlushCenter) top += std::floor((box.size.height - height) / 2);
    if (inTextInfo->verticalFlushness == kHIThemeTextVerticalFlushBottom) top += box.size.height - height;
    // Rounds outward to whole coordinates: x 10.4 with width 20.2 spans 10 to 31.
    Rect r{SInt16(std::floor(top)), SInt16(std::floor(box.origin.x)), SInt16(std::ceil(box.origin.y + box.size.height)),
           SInt16(std::ceil(box.origin.x + box.size.width))};
    // The standard views fill their faces and frames before their labels
    // and draw those in black.
    CGContextSaveGState(inContext);
    CGContextSetRGBFillColor(inContext, 0, 0, 0, 1);
    CGContextSetAlpha(inContext, 1);
    // The status is held so that the context is restored and the copy released on failure too.
    OSStatus status = DrawThemeTextBox(shown, inTextInfo->fontID, inTextInfo->state, wrap, &r,
                                       Justification(inTextInfo->horizontalFlushness), inContext);
    CGContextRestoreGState(inContext);
    CFRelease(shown);
    return status;
}

OSStatus HIThemeGetTextDimensions(CFStringRef inString, CGFloat inWidth, HIThemeTextInfo* inTextInfo, CGFloat* outWidth,
                                  CGFloat* outHeight, CGFloat* outBaseline) {
    if (!inString || !inTextInfo) return paramErr;
    // The horizontal field carries the wrapping width in and the measured width out.
    Point size{0, SInt16(inWidth > 0 ? inWidth : 0)};
    SInt16 baseline = 0;
    OSStatus status =
        GetThemeTextDimensions(inString, inTextInfo->fontID, inTextInfo->state, inWidth > 0, &size, &baseline);
    if (status != noErr) return status;
    if (outWidth) *outWidth = size.h;
    if (outHeight) *outHeight = size.v;
    if (outBaseline) *outBaseline = baseline;
    return noErr;
}
