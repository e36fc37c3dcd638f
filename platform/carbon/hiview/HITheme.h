// Theme text drawn into a Core Graphics context: the theme fonts of the
// Appearance Manager laid out by Pango, placed in a box, truncated at its end
// or middle when asked. Main thread only.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/hiview/CoreGraphics.h"

using HIThemeOrientation = UInt32;
using HIThemeTextHorizontalFlush = UInt32;
using HIThemeTextVerticalFlush = UInt32;
using HIThemeTextBoxOptions = OptionBits;
using HIThemeTextTruncation = UInt32;

enum : HIThemeOrientation { kHIThemeOrientationNormal = 0 };

enum : HIThemeTextHorizontalFlush {
    kHIThemeTextHorizontalFlushLeft = 0,
    kHIThemeTextHorizontalFlushCenter = 1,
    kHIThemeTextHorizontalFlushRight = 2,
};

enum : HIThemeTextVerticalFlush {
    kHIThemeTextVerticalFlushTop = 0,
    kHIThemeTextVerticalFlushCenter = 1,
    kHIThemeTextVerticalFlushBottom = 2,
};

enum : HIThemeTextBoxOptions {
    kHIThemeTextBoxOptionNone = 0,
    // One line, never wrapped.
    kHIThemeTextBoxOptionStronglyVertical = 1 << 1,
};

enum : HIThemeTextTruncation {
    kHIThemeTextTruncationNone = 0,
    kHIThemeTextTruncationMiddle = 1,
    kHIThemeTextTruncationEnd = 2,
};

struct HIThemeTextInfo {
    UInt32 version; // 0
    ThemeDrawState state;
    ThemeFontID fontID;
    HIThemeTextHorizontalFlush horizontalFlushness;
    HIThemeTextVerticalFlush verticalFlushness;
    HIThemeTextBoxOptions options;
    HIThemeTextTruncation truncationPosition;
    UInt32 truncationMaxLines;
    // Out: whether the text had to be shortened.
    Boolean truncationHappened;
};

// Draws the text in the box in black (grey when the state is inactive),
// wrapped to the box's width unless truncated or strongly vertical. The
// context's fill colour is not used.
OSStatus HIThemeDrawTextBox(CFStringRef inString, const HIRect* inBounds, HIThemeTextInfo* inTextInfo,
                            CGContextRef inContext, HIThemeOrientation inOrientation);
// The size the text takes: wrapped to inWidth when it is above 0, else on
// one line; the baseline is the negative distance from the bottom of the
// first line to its baseline.
OSStatus HIThemeGetTextDimensions(CFStringRef inString, CGFloat inWidth, HIThemeTextInfo* inTextInfo,
                                  CGFloat* outWidth, CGFloat* outHeight, CGFloat* outBaseline);
