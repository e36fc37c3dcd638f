// Core Graphics as views draw with it: a context over a Cairo surface (a
// window's backing store while a view draws, or a bitmap of the caller's),
// colours as RGBA components, rectangles, paths and images. A view's context
// comes in its draw event with its origin at the view's bounds origin,
// y growing down, clipped to what needs drawing. Text is drawn through the
// theme (HITheme.h). Contexts and images are reference counted; main thread
// only.
#pragma once

#include "base/MacTypes.h"
#include "carbon/hiview/HIGeometry.h"
#include "corefoundation/CFBase.h"

#include <cstddef>

using CGContextRef = struct CGContext*;
using CGImageRef = struct CGImage*;
using CGDataProviderRef = struct CGDataProvider*;
using CGColorSpaceRef = struct CGColorSpace*;
using CFDataRef = const struct __CFData*;
using CFURLRef = const struct __CFURL*;

enum CGPathDrawingMode : int {
    kCGPathFill = 0,
    kCGPathEOFill = 1,
    kCGPathStroke = 2,
    kCGPathFillStroke = 3,
    kCGPathEOFillStroke = 4,
};

enum CGLineCap : int { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin : int { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };

enum CGColorRenderingIntent : int { kCGRenderingIntentDefault = 0, kCGRenderingIntentPerceptual = 3 };

// Bitmaps are 8 bits a component, premultiplied, alpha first in a native
// 32-bit word (Cairo's ARGB32).
enum CGImageAlphaInfo : UInt32 {
    kCGImageAlphaPremultipliedFirst = 2,
    kCGBitmapByteOrder32Host = 0,
};
using CGBitmapInfo = UInt32;

// --- Contexts

// A context drawing into the caller's pixels (or its own when data is null),
// width × height, 8 bits a component, 32 bits a pixel; its origin at the
// top-left. Null for other layouts. The colour space is accepted and ignored.
// Code written for bottom-up bitmaps flips it (translate by the height, scale
// y by -1); images still come out upright (CGContextDrawImage).
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo);
void* CGBitmapContextGetData(CGContextRef context);
size_t CGBitmapContextGetWidth(CGContextRef context);
size_t CGBitmapContextGetHeight(CGContextRef context);
size_t CGBitmapContextGetBytesPerRow(CGContextRef context);
// An image of what the bitmap holds now.
CGImageRef CGBitmapContextCreateImage(CGContextRef context);
CGColorSpaceRef CGColorSpaceCreateDeviceRGB();
void CGColorSpaceRelease(CGColorSpaceRef space);

CGContextRef CGContextRetain(CGContextRef context);
void CGContextRelease(CGContextRef context);
// Pixels drawn so far reach the surface (the window's presenter sees them).
void CGContextFlush(CGContextRef context);
void CGContextSynchronize(CGContextRef context);

// The graphics state: colours, line, alpha, clip and transformation.
void CGContextSaveGState(CGContextRef context);
void CGContextRestoreGState(CGContextRef context);

void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha);
void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat alpha);
void CGContextSetAlpha(CGContextRef context, CGFloat alpha);
void CGContextSetLineWidth(CGContextRef context, CGFloat width);
void CGContextSetLineCap(CGContextRef context, CGLineCap cap);
void CGContextSetLineJoin(CGContextRef context, CGLineJoin join);
void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat lengths[], size_t count);
void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias);

void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty);
void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy);
void CGContextRotateCTM(CGContextRef context, CGFloat angle);

// Clipping narrows the present clip; only RestoreGState widens it again.
void CGContextClipToRect(CGContextRef context, CGRect rect);
// Clips to the current path (non-zero winding) and consumes it.
void CGContextClip(CGContextRef context);
void CGContextEOClip(CGContextRef context);
// The clip's bounds in user space; CGRectNull when everything is clipped.
CGRect CGContextGetClipBoundingBox(CGContextRef context);

// Rectangles.
void CGContextFillRect(CGContextRef context, CGRect rect);
void CGContextFillRects(CGContextRef context, const CGRect rects[], size_t count);
void CGContextStrokeRect(CGContextRef context, CGRect rect);
void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width);
// Makes the rectangle transparent.
void CGContextClearRect(CGContextRef context, CGRect rect);
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect);
void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect);

// Paths: built point by point, then filled, stroked or clipped, which empties
// the path.
void CGContextBeginPath(CGContextRef context);
void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// With clockwise 0 the angle grows from start to end, with 1 it shrinks;
// clockwise means as seen in the unflipped space where y grows up, so in a
// view's context (y down) an arc with clockwise 0 turns clockwise on the
// screen: from pi to 3pi/2 it goes from pointing left to pointing up.
void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(CGContextRef context, CGRect rect);
void CGContextAddEllipseInRect(CGContextRef context, CGRect rect);
void CGContextClosePath(CGContextRef context);
bool CGContextIsPathEmpty(CGContextRef context);
void CGContextFillPath(CGContextRef context);
void CGContextEOFillPath(CGContextRef context);
void CGContextStrokePath(CGContextRef context);
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode);
// A line through the points two at a time.
void CGContextStrokeLineSegments(CGContextRef context, const CGPoint points[], size_t count);

// --- Images: pixels decoded once, shared by reference.

CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
// Scales the image into the rectangle, upright on the pixels: its top row at
// the rectangle's top in a context whose y grows down (views are flipped, so
// no flip of the context is needed), at the rectangle's maximum y in one whose
// y grows up.
void CGContextDrawImage(CGContextRef context, CGRect rect, CGImageRef image);
// The image scaled into the rectangle, upright, as CGContextDrawImage draws
// it, in a view's context or in one opened on a port (QDBeginCGContext).
// paramErr without a context, a rectangle or an image.
OSStatus HIViewDrawCGImage(CGContextRef inContext, const CGRect* inBounds, CGImageRef inImage);
// The part of the image inside rect (pixels), or null when nothing is.
CGImageRef CGImageCreateWithImageInRect(CGImageRef image, CGRect rect);

// Bytes to decode images from.
CGDataProviderRef CGDataProviderCreateWithCFData(CFDataRef data);
// Null when the URL is not a readable file.
CGDataProviderRef CGDataProviderCreateWithURL(CFURLRef url);
// The caller's bytes, not copied; releaseData (may be null) gets them back
// with info once the last reference goes.
using CGDataProviderReleaseDataCallback = void (*)(void* info, const void* data, size_t size);
CGDataProviderRef CGDataProviderCreateWithData(void* info, const void* data, size_t size,
                                               CGDataProviderReleaseDataCallback releaseData);
CGDataProviderRef CGDataProviderRetain(CGDataProviderRef provider);
void CGDataProviderRelease(CGDataProviderRef provider);
// Null when the bytes are not a PNG image. The decode array, interpolation
// and intent are accepted and ignored.
// An image over the provider's pixels as they are (no copy; the image keeps
// the provider): 8 bits a component, 32 a pixel, in the bitmap layout above
// only. Null for any other layout or too few bytes. The decode array,
// interpolation and intent are accepted and ignored.
CGImageRef CGImageCreate(size_t width, size_t height, size_t bitsPerComponent, size_t bitsPerPixel,
                         size_t bytesPerRow, CGColorSpaceRef space, CGBitmapInfo bitmapInfo,
                         CGDataProviderRef provider, const CGFloat decode[], bool shouldInterpolate,
                         CGColorRenderingIntent intent);
CGImageRef CGImageCreateWithPNGDataProvider(CGDataProviderRef source, const CGFloat decode[], bool shouldInterpolate,
                                            CGColorRenderingIntent intent);
