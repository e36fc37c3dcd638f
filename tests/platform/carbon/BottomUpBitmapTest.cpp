// A bitmap context flipped to the bottom-up space that drawing code written
// for Core Graphics bitmaps expects: rectangles land from the bottom row up,
// and images still come out upright, in the context and in its image.
#include "carbon/hiview/CoreGraphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

class BottomUpBitmap : public ::testing::Test {
protected:
    void SetUp() override {
        fContext = CGBitmapContextCreate(fPixels.data(), 4, 4, 8, 16, nullptr, kCGImageAlphaPremultipliedFirst);
        ASSERT_NE(fContext, nullptr);
        CGContextTranslateCTM(fContext, 0, 4);
        CGContextScaleCTM(fContext, 1, -1);
    }
    void TearDown() override { CGContextRelease(fContext); }

    std::uint32_t At(int x, int row) {
        CGContextFlush(fContext);
        return fPixels[size_t(row * 4 + x)];
    }

    // A 1 × 2 image: red above blue.
    static CGImageRef RedOverBlue() {
        std::vector<std::uint32_t> pixels{kRed, kBlue};
        CGContextRef source = CGBitmapContextCreate(pixels.data(), 1, 2, 8, 4, nullptr, kCGImageAlphaPremultipliedFirst);
        CGImageRef image = CGBitmapContextCreateImage(source);
        CGContextRelease(source);
        return image;
    }

    std::vector<std::uint32_t> fPixels = std::vector<std::uint32_t>(16, kClear);
    CGContextRef fContext = nullptr;
};

TEST_F(BottomUpBitmap, RectanglesCountFromTheBottomRow) {
    CGContextSetRGBFillColor(fContext, 1, 0, 0, 1);
    CGContextFillRect(fContext, CGRectMake(0, 0, 4, 1));
    EXPECT_EQ(At(0, 3), kRed);
    EXPECT_EQ(At(3, 3), kRed);
    EXPECT_EQ(At(0, 2), kClear);
    EXPECT_EQ(At(0, 0), kClear);
}

TEST_F(BottomUpBitmap, ImagesAreDrawnUprightWhereverTheyGo) {
    CGImageRef image = RedOverBlue();
    ASSERT_NE(image, nullptr);
    struct Case {
        CGRect rect;
        int x, redRow, blueRow;
    } cases[] = {
        {CGRectMake(0, 0, 1, 2), 0, 2, 3}, // at the bottom
        {CGRectMake(2, 2, 1, 2), 2, 0, 1}, // at the top
        {CGRectMake(3, 0, 1, 4), 3, 0, 3}, // stretched over the whole height
    };
    for (const Case& c : cases) {
        CGContextDrawImage(fContext, c.rect, image);
        EXPECT_EQ(At(c.x, c.redRow), kRed) << c.x;
        EXPECT_EQ(At(c.x, c.blueRow), kBlue) << c.x;
    }
    CGImageRelease(image);
}

TEST_F(BottomUpBitmap, TheContextsImageHasTheTopRowFirst) {
    CGImageRef image = RedOverBlue();
    CGContextDrawImage(fContext, CGRectMake(0, 0, 4, 4), image);
    CGImageRelease(image);
    CGImageRef whole = CGBitmapContextCreateImage(fContext);
    ASSERT_NE(whole, nullptr);
    // Drawn into a plain top-down bitmap, it reads red then blue downwards.
    std::vector<std::uint32_t> copy(16, kClear);
    CGContextRef plain = CGBitmapContextCreate(copy.data(), 4, 4, 8, 16, nullptr, kCGImageAlphaPremultipliedFirst);
    CGContextDrawImage(plain, CGRectMake(0, 0, 4, 4), whole);
    CGContextFlush(plain);
    EXPECT_EQ(copy[0], kRed);
    EXPECT_EQ(copy[15], kBlue);
    CGContextRelease(plain);
    CGImageRelease(whole);
}

} // namespace
