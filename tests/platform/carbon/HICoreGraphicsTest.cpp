// Core Graphics over Cairo as views draw with it: colours kept by the
// graphics state, clipping, paths, images from PNG data, and theme text with
// truncation.
#include "carbon/hiview/CoreGraphics.h"
#include "carbon/hiview/HITheme.h"

#include "base/MacErrors.h"
#include "corefoundation/CFData.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A 40 × 20 bitmap, cleared to transparent.
struct Bitmap {
    // No memory and a row length of 0 are passed, which leaves both to the context; At therefore
    // asks for the row length instead of assuming 40 * 4.
    Bitmap() : context(CGBitmapContextCreate(nullptr, 40, 20, 8, 0, CGColorSpaceCreateDeviceRGB(), 0)) {}
    ~Bitmap() { CGContextRelease(context); }
    // Row 0 is the top one and a pixel takes four bytes, so At(15, 5) reads 60 bytes into the
    // sixth row. The coordinates are not checked: x must stay within 0 to 39 and y within 0 to 19.
    UInt32 At(int x, int y) const {
        auto* pixels = static_cast<const UInt8*>(CGBitmapContextGetData(context));
        return *reinterpret_cast<const UInt32*>(pixels + y * CGBitmapContextGetBytesPerRow(context) + x * 4);
    }
    // Owned by the struct and released with it, so a Bitmap is used in place and not copied.
    CGContextRef context;
};

// Alpha is in the top byte, then red, green and blue; a pixel never drawn on is 0 throughout.
constexpr UInt32 kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

TEST(HICoreGraphicsTest, RestoringTheStateBringsBackColoursAndClip) {
    Bitmap b;
    CGContextSetRGBFillColor(b.context, 1, 0, 0, 1);
    CGContextSaveGState(b.context);
    CGContextSetRGBFillColor(b.context, 0, 0, 1, 1);
    CGContextClipToRect(b.context, CGRectMake(0, 0, 10, 20));
    CGContextFillRect(b.context, CGRectMake(0, 0, 40, 20));
    CGContextRestoreGState(b.context);
    // This fill sets neither colour nor clip, so it shows red at x 35 only if both came back: a
    // leftover blue would change the colour, and a leftover clip at x 10 would leave the pixel
    // clear.
    CGContextFillRect(b.context, CGRectMake(30, 0, 10, 20));
    EXPECT_EQ(b.At(5, 5), kBlue);
    EXPECT_EQ(b.At(15, 5), kClear) << "the clip held the blue fill";
    EXPECT_EQ(b.At(35, 5), kRed);
    EXPECT_TRUE(CGRectEqualToRect(CGContextGetClipBoundingBox(b.context), CGRectMake(0, 0, 40, 20)));
}

TEST(HICoreGraphicsTest, PathsAreFilledStrokedOrClippedAndThenGone) {
    Bitmap b;
    // Without smoothing, edge pixels are either full colour or untouched, so they can be compared
    // exactly.
    CGContextSetShouldAntialias(b.context, false);
    CGContextSetRGBFillColor(b.context, 1, 0, 0, 1);
    CGContextBeginPath(b.context);
    // The triangle holds the points where x + y is under 20: (2, 2) lies inside, (18, 18) with 36
    // well outside.
    CGContextMoveToPoint(b.context, 0, 0);
    CGContextAddLineToPoint(b.context, 20, 0);
    CGContextAddLineToPoint(b.context, 0, 20);
    CGContextClosePath(b.context);
    EXPECT_FALSE(CGContextIsPathEmpty(b.context));
    CGContextFillPath(b.context);
    // Filling uses the path up, so a later path starts from nothing.
    EXPECT_TRUE(CGContextIsPathEmpty(b.context));
    EXPECT_EQ(b.At(2, 2), kRed);
    EXPECT_EQ(b.At(18, 18), kClear);
    CGContextSetRGBStrokeColor(b.context, 0, 0, 1, 1);
    CGContextSetLineWidth(b.context, 2);
    // The line is centred on the edge: at width 2 the left side covers x 24 to 26, which includes
    // pixel 25, while the middle at x 30 stays clear.
    CGContextStrokeRect(b.context, CGRectMake(25, 5, 10, 10));
    EXPECT_EQ(b.At(25, 10), kBlue);
    EXPECT_EQ(b.At(30, 10), kClear);
    CGContextClearRect(b.context, CGRectMake(0, 0, 5, 5));
    EXPECT_EQ(b.At(2, 2), kClear);
}

// Cairo hands over the PNG in pieces, and each is appended to the vector passed as the closure.
// Any status but success would end the writing.
cairo_status_t Collect(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<UInt8>*>(closure)->insert(static_cast<std::vector<UInt8>*>(closure)->end(), data,
                                                      data + length);
    return CAIRO_STATUS_SUCCESS;
}

TEST(HICoreGraphicsTest, APNGImageIsDrawnScaledTopRowUp) {
    // A 2 × 2 picture: red above, blue below.
    cairo_surface_t* source = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
    cairo_t* cr = cairo_create(source);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 2, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 0, 1, 2, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<UInt8> png;
    cairo_surface_write_to_png_stream(source, Collect, &png);
    // The encoded bytes are in the vector by now, so the drawing they came from is no longer
    // needed.
    cairo_surface_destroy(source);

    CFDataRef data = CFDataCreate(nullptr, png.data(), CFIndex(png.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CGImageGetWidth(image), 2u);
    EXPECT_EQ(CGImageGetHeight(image), 2u);
    Bitmap b;
    // Each source pixel grows to 10 by 10, red over rows 0 to 9 and blue over 10 to 19. Rows 2 and
    // 17 are sampled because they lie far from the seam, where scaling may blend the colours; x 30
    // is beyond the image.
    CGContextDrawImage(b.context, CGRectMake(0, 0, 20, 20), image);
    EXPECT_EQ(b.At(10, 2), kRed);
    EXPECT_EQ(b.At(10, 17), kBlue);
    EXPECT_EQ(b.At(30, 10), kClear);
    // The rectangle reaches past the 2 by 2 image and is cut to it: from row 1 only one row is
    // left, hence a height of 1.
    CGImageRef part = CGImageCreateWithImageInRect(image, CGRectMake(0, 1, 5, 5));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(CGImageGetHeight(part), 1u);
    CGImageRelease(part);
    CGImageRelease(image);
    CGDataProviderRelease(provider);
    CFRelease(data);

    // The opening bytes of a GIF, not the PNG signature, so no image is made and there is none to
    // release.
    const UInt8 notPNG[] = {'G', 'I', 'F', '8'};
    CFDataRef junk = CFDataCreate(nullptr, notPNG, sizeof notPNG);
    provider = CGDataProviderCreateWithCFData(junk);
    EXPECT_EQ(CGImageCreateWithPNGDataProvider(provider, nullptr, false, kCGRenderingIntentDefault), nullptr);
    CGDataProviderRelease(provider);
    CFRelease(junk);
}

TEST(HICoreGraphicsTest, ThemeTextIsTruncatedToItsBoxWhenAsked) {
    Bitmap b;
    // The same record serves both calls, and truncationHappened is written back by each: the short
    // text must turn it from true to false again.
    HIThemeTextInfo info{};
    info.state = kThemeStateActive;
    info.fontID = kThemeSmallSystemFont;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    HIRect box = CGRectMake(0, 0, 40, 20);
    EXPECT_EQ(HIThemeDrawTextBox(CFSTR("A long name of a disc"), &box, &info, b.context, kHIThemeOrientationNormal),
              noErr);
    EXPECT_TRUE(info.truncationHappened);
    bool inked = false;
    // The shapes of the letters depend on the font, so it is enough that some pixel in the bitmap
    // is no longer clear.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y) inked = inked || b.At(x, y) != kClear;
    EXPECT_TRUE(inked);
    EXPECT_EQ(HIThemeDrawTextBox(CFSTR("Hi"), &box, &info, b.context, kHIThemeOrientationNormal), noErr);
    EXPECT_FALSE(info.truncationHappened);
}

} // namespace
