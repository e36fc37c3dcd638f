// A 32-bit bitmap context for one drawing scope (drag images of table rows):
// device RGB, 8 bits a component, alpha first and premultiplied, its origin at
// the bottom-left with y growing up, as Core Graphics bitmaps have it. Its
// pixels become an image, copied or handed over whole.
#pragma once

#include "carbon/hiview/CoreGraphics.h"

#include <cstddef>

class StCGBitmapContext {
public:
    // A cleared bitmap of width × height pixels; throws 'nilP' when the
    // context cannot be made (an empty or too large size, no memory).
    StCGBitmapContext(unsigned long width, unsigned long height);
    virtual ~StCGBitmapContext();
    StCGBitmapContext(const StCGBitmapContext&) = delete;
    StCGBitmapContext& operator=(const StCGBitmapContext&) = delete;

    // The context to draw into; null while released and once the pixels
    // were handed over.
    operator CGContextRef() const { return fContext; }

    // The context made again over the pixels, as they are.
    void ReclaimContext();
    void ReleaseContext();

    // An image of the pixels drawn so far, which the caller releases. With
    // handOver the image takes the pixels themselves and nothing can be drawn
    // any more; without it the image has a copy and drawing goes on.
    // Throws 'nilP' when no image can be made.
    CGImageRef GetCGImage(bool handOver);

private:
    std::size_t BufferSize() const;
    CGImageRef ImageOver(void* pixels) const;

    UInt32 fWidth;
    UInt32 fHeight;
    CGColorSpaceRef fColorSpace = nullptr;
    CGContextRef fContext = nullptr;
    void* fBuffer = nullptr;
};
