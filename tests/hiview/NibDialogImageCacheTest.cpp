// Images rendered once into pixels of their own, in blocks aligned to 16
// bytes.
#include "src/hiview/skin/TImageCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// A picture with opaque, half-transparent and empty pixels.
CGImageRef TestImage(size_t width, size_t height) {
    // With null data and 0 bytes per row, Quartz allocates the pixels and picks the row length
    // itself, so rows may be padded.
    CGContextRef context = CGBitmapContextCreate(nullptr, width, height, 8, 0, nullptr,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(context, 1, 0.5, 0, 1);
    // Odd widths put the edge inside a pixel: at width 3 the orange ends at x = 1.5, and the blue
    // starts there, one unit wide and 2.5 high.
    CGContextFillRect(context, CGRectMake(0, 0, CGFloat(width) / 2, CGFloat(height)));
    CGContextSetRGBFillColor(context, 0, 0, 1, 0.5);
    CGContextFillRect(context, CGRectMake(CGFloat(width) / 2, 0, 1, CGFloat(height) / 2));
    // The image keeps its own snapshot of the pixels, so the context can go before the image is
    // returned; the caller releases the image.
    CGImageRef image = CGBitmapContextCreateImage(context);
    CGContextRelease(context);
    return image;
}

// Draws the image into a zeroed buffer with rows of exactly width * 4 bytes, so two images compare
// byte for byte whatever row padding they have.
std::vector<UInt8> Pixels(CGImageRef image) {
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    std::vector<UInt8> pixels(width * height * 4);
    CGContextRef context = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, nullptr,
                                                 kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    CGContextRelease(context);
    return pixels;
}

TEST(ImageCache, APreRenderedImageShowsTheSamePixels) {
    for (size_t width : {1, 3, 17}) {
        CGImageRef image = TestImage(width, 5);
        CGImageRef rendered = TImageCache::PreRenderImage(image);
        ASSERT_NE(rendered, nullptr) << width;
        EXPECT_EQ(CGImageGetWidth(rendered), width);
        EXPECT_EQ(CGImageGetHeight(rendered), 5u);
        EXPECT_EQ(Pixels(rendered), Pixels(image)) << width;
        CGImageRelease(image);
        // The pixels outlive the source; their block goes with the image.
        std::vector<UInt8> kept = Pixels(rendered);
        EXPECT_EQ(Pixels(rendered), kept);
        CGImageRelease(rendered);
    }
    EXPECT_EQ(TImageCache::PreRenderImage(nullptr), nullptr);
}

TEST(ImageCache, AlignedBlocksAreZeroedAndFreedThroughTheirBlock) {
    for (size_t size : {1u, 15u, 16u, 17u, 1000u, 65537u}) {
        // A starting value of 1 is no real block: left unchanged, it would put the lead below far
        // outside 0 to 15.
        void* block = reinterpret_cast<void*>(1);
        auto* p = static_cast<UInt8*>(AUGUI::malloc_aligned(size, &block));
        ASSERT_NE(p, nullptr) << size;
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
        std::ptrdiff_t lead = p - static_cast<UInt8*>(block);
        EXPECT_TRUE(lead >= 0 && lead < 16) << size;
        EXPECT_EQ(std::vector<UInt8>(p, p + size), std::vector<UInt8>(size, 0)) << size;
        // The block is freed, not p, which may lie up to 15 bytes inside it.
        std::free(block);
    }
}

} // namespace
