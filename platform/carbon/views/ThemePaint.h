// What the theme's control drawings share: their colours and the few shapes
// they are made of. For the theme files of this folder only.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

namespace theme {

struct Grey {
    CGFloat level;
};

struct Colour {
    CGFloat red, green, blue;
};

// The Appearance Manager's frame greys, active and inactive.
inline constexpr Grey kFrame = {0x8C / 255.0f};
inline constexpr Grey kFrameInactive = {0xC0 / 255.0f};
inline constexpr Grey kEditTop = {0x5C / 255.0f};
inline constexpr Grey kBody = {0xF7 / 255.0f};
inline constexpr Grey kBodyInactive = {0xFB / 255.0f};
inline constexpr Grey kPane = {0xEC / 255.0f};
inline constexpr Grey kPaneInactive = {0xF6 / 255.0f};
inline constexpr Grey kTrack = {0xE6 / 255.0f};
inline constexpr Grey kTabBehind = {0xDC / 255.0f};
inline constexpr Grey kMark = {0x20 / 255.0f};
inline constexpr Grey kMarkInactive = {0xA0 / 255.0f};
inline constexpr Grey kThumb = {0xA8 / 255.0f};
inline constexpr Grey kWhite = {1};
inline constexpr Colour kPressed = {0xBF / 255.0f, 0xD4 / 255.0f, 0xF0 / 255.0f};
inline constexpr Colour kDefaultRing = {0x38 / 255.0f, 0x75 / 255.0f, 0xD7 / 255.0f};
inline constexpr Colour kFocusRing = {0x6E / 255.0f, 0xA0 / 255.0f, 0xE0 / 255.0f};
inline constexpr Colour kProgressFill = {0x38 / 255.0f, 0x75 / 255.0f, 0xD7 / 255.0f};
inline constexpr Grey kProgressGroove = {0xC8 / 255.0f};
inline constexpr Grey kProgressInactive = {0xA8 / 255.0f};

inline void Fill(CGContextRef c, Grey g) { CGContextSetGrayFillColor(c, g.level, 1); }
inline void Fill(CGContextRef c, Colour k) { CGContextSetRGBFillColor(c, k.red, k.green, k.blue, 1); }

inline void FillRect(CGContextRef c, CGRect r, Grey g) {
    Fill(c, g);
    CGContextFillRect(c, r);
}
inline void FillRect(CGContextRef c, CGRect r, Colour k) {
    Fill(c, k);
    CGContextFillRect(c, r);
}

// A band `width` points wide along the inside of the rectangle, filled in the
// current fill colour: edges stay on whole pixels.
inline void FrameInside(CGContextRef c, CGRect r, CGFloat width) {
    CGFloat x = CGRectGetMinX(r), y = CGRectGetMinY(r), w = CGRectGetWidth(r), h = CGRectGetHeight(r);
    if (w <= 0 || h <= 0) return;
    CGRect bands[] = {CGRectMake(x, y, w, width), CGRectMake(x, y + h - width, w, width),
                      CGRectMake(x, y + width, width, h - 2 * width),
                      CGRectMake(x + w - width, y + width, width, h - 2 * width)};
    CGContextFillRects(c, bands, 4);
}

// A rectangle with corners rounded by the radius, as the current path.
inline void AddRoundedRect(CGContextRef c, CGRect r, CGFloat radius) {
    CGFloat left = CGRectGetMinX(r), top = CGRectGetMinY(r), right = CGRectGetMaxX(r), bottom = CGRectGetMaxY(r);
    CGContextMoveToPoint(c, left + radius, top);
    CGContextAddArcToPoint(c, right, top, right, bottom, radius);
    CGContextAddArcToPoint(c, right, bottom, left, bottom, radius);
    CGContextAddArcToPoint(c, left, bottom, left, top, radius);
    CGContextAddArcToPoint(c, left, top, right, top, radius);
    CGContextClosePath(c);
}

// A rounded body filled, then outlined 1 point wide just inside its edge.
template <typename Inside>
void RoundedBody(CGContextRef c, CGRect r, CGFloat radius, Inside inside, Grey outline) {
    Fill(c, outline);
    AddRoundedRect(c, r, radius);
    CGContextFillPath(c);
    Fill(c, inside);
    AddRoundedRect(c, CGRectInset(r, 1, 1), radius > 1 ? radius - 1 : 0);
    CGContextFillPath(c);
}

} // namespace theme
