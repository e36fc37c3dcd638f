// The scoped bitmap context of drag images: cleared at first, counted from
// the bottom row up, and its pixels turned into images that outlive it.
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/media/pictures/StCGBitmapContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels are compared as whole 32-bit words with alpha in the top byte, then red, green and blue.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0;

// The image's pixels, top row first, as a plain top-down bitmap receives it.
std::vector<std::uint32_t> PixelsOf(CGImageRef image) {
    size_t width = CGImageGetWidth(image), height = CGImageGetHeight(image);
    // The filler would show up in a comparison if a pixel were never written.
    std::vector<std::uint32_t> pixels(width * height, 0x12345678);
    CGContextRef plain =
        CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, nullptr, kCGImageAlphaPremultipliedFirst);
    // Drawing blends over what is there, so without this clear the transparent pixels of the image
    // would let the filler through.
    CGContextClearRect(plain, CGRectMake(0, 0, width, height));
    CGContextDrawImage(plain, CGRectMake(0, 0, width, height), image);
    CGContextFlush(plain);
    CGContextRelease(plain);
    return pixels;
}

void Fill(CGContextRef context, CGRect rect, float red, float blue) {
    CGContextSetRGBFillColor(context, red, 0, blue, 1);
    CGContextFillRect(context, rect);
}

TEST(BitmapContext, StartsClearAndCountsFromTheBottomRow) {
    StCGBitmapContext bitmap(3, 2);
    ASSERT_NE(CGContextRef(bitmap), nullptr);
    CGImageRef before = bitmap.GetCGImage(false);
    EXPECT_EQ(PixelsOf(before), std::vector<std::uint32_t>(6, kClear));
    Fill(bitmap, CGRectMake(0, 0, 3, 1), 1, 0); // the bottom row
    CGImageRef after = bitmap.GetCGImage(false);
    EXPECT_EQ(CGImageGetWidth(after), 3u);
    EXPECT_EQ(CGImageGetHeight(after), 2u);
    // Row y = 0 is the bottom one, so the red comes last in the top-first list.
    EXPECT_EQ(PixelsOf(after), (std::vector<std::uint32_t>{kClear, kClear, kClear, kRed, kRed, kRed}));
    CGImageRelease(before);
    CGImageRelease(after);
}

TEST(BitmapContext, ACopiedImageStaysAsItWasWhileDrawingGoesOn) {
    StCGBitmapContext bitmap(2, 2);
    Fill(bitmap, CGRectMake(0, 0, 2, 2), 1, 0);
    // Passing false copies the pixels: the blue drawn later must not reach this image. The caller
    // owns each image it gets and has to release it.
    CGImageRef first = bitmap.GetCGImage(false);
    ASSERT_NE(CGContextRef(bitmap), nullptr) << "the context is made again after a copy";
    Fill(bitmap, CGRectMake(0, 1, 2, 1), 0, 1); // the top row
    CGImageRef second = bitmap.GetCGImage(false);
    EXPECT_EQ(PixelsOf(first), std::vector<std::uint32_t>(4, kRed));
    EXPECT_EQ(PixelsOf(second), (std::vector<std::uint32_t>{kBlue, kBlue, kRed, kRed}));
    CGImageRelease(first);
    CGImageRelease(second);
}

TEST(BitmapContext, AHandedOverImageKeepsThePixelsAfterTheContextGoes) {
    CGImageRef image = nullptr;
    {
        // The inner scope destroys the bitmap before the pixels are read, so the image must keep
        // them alive by itself.
        StCGBitmapContext bitmap(2, 1);
        Fill(bitmap, CGRectMake(1, 0, 1, 1), 0, 1);
        // Passing true gives the pixels away. From then on the context is null, ReclaimContext
        // cannot bring it back, and asking for another image throws.
        image = bitmap.GetCGImage(true);
        EXPECT_EQ(CGContextRef(bitmap), nullptr) << "nothing more can be drawn";
        bitmap.ReclaimContext();
        EXPECT_EQ(CGContextRef(bitmap), nullptr);
        try {
            bitmap.GetCGImage(true);
            ADD_FAILURE() << "the pixels went with the first image";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), kNilObjectErr);
        }
    }
    EXPECT_EQ(PixelsOf(image), (std::vector<std::uint32_t>{kClear, kBlue}));
    CGImageRelease(image);
}

TEST(BitmapContext, AReleasedContextComesBackOverTheSamePixels) {
    StCGBitmapContext bitmap(1, 2);
    Fill(bitmap, CGRectMake(0, 0, 1, 1), 1, 0);
    // Only the context is dropped and the pixels stay with the bitmap: the red row drawn before is
    // still there under the new context.
    bitmap.ReleaseContext();
    EXPECT_EQ(CGContextRef(bitmap), nullptr);
    bitmap.ReclaimContext();
    ASSERT_NE(CGContextRef(bitmap), nullptr);
    Fill(bitmap, CGRectMake(0, 1, 1, 1), 0, 1);
    CGImageRef image = bitmap.GetCGImage(true);
    EXPECT_EQ(PixelsOf(image), (std::vector<std::uint32_t>{kBlue, kRed}));
    CGImageRelease(image);
}

TEST(BitmapContext, SizesThatGiveNoContextThrowNilP) {
    struct Case {
        // Besides empty sizes, the table has a width of 2^32, which becomes 0 if cut to 32 bits,
        // and a size whose byte count at four bytes a pixel exceeds 64 bits.
        unsigned long width, height;
    } cases[] = {{0, 4}, {4, 0}, {0x100000000ul, 1}, {0xFFFFFFFFul, 0xFFFFFFFFul}};
    for (const Case& c : cases) {
        try {
            StCGBitmapContext bitmap(c.width, c.height);
            // Reached only if the constructor did not throw.
            ADD_FAILURE() << c.width << " x " << c.height;
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), kNilObjectErr) << c.width << " x " << c.height;
        }
    }
}

} // namespace
