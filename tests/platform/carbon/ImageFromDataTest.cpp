// Images over pixels the caller made: drawn as they are, without a copy, the
// pixels handed back once the last reference goes; layouts the bitmaps do
// not have are refused.
#include "carbon/hiview/CoreGraphics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr CGBitmapInfo kLayout = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;

struct Returned {
    int count = 0;
    const void* data = nullptr;
};

void GiveBack(void* info, const void* data, size_t) {
    auto* returned = static_cast<Returned*>(info);
    returned->count++;
    returned->data = data;
}

TEST(ImageFromData, ShowsTheCallersPixelsAndGivesThemBackOnce) {
    // Two pixels a row, rows of 12 bytes: a padded stride.
    std::vector<UInt32> pixels = {0xFFFF0000, 0xFF00FF00, 0, 0x80000080, 0xFFFFFFFF, 0};
    Returned returned;
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(&returned, pixels.data(), pixels.size() * 4, &GiveBack);
    CGImageRef image = CGImageCreate(2, 2, 8, 32, 12, nullptr, kLayout, provider, nullptr, true,
                                     kCGRenderingIntentDefault);
    ASSERT_NE(image, nullptr);
    CGDataProviderRelease(provider);
    EXPECT_EQ(returned.count, 0);

    std::vector<UInt32> drawn(4, 0);
    CGContextRef context = CGBitmapContextCreate(drawn.data(), 2, 2, 8, 8, nullptr, kLayout);
    CGContextDrawImage(context, CGRectMake(0, 0, 2, 2), image);
    CGContextRelease(context);
    EXPECT_EQ(drawn, (std::vector<UInt32>{0xFFFF0000, 0xFF00FF00, 0x80000080, 0xFFFFFFFF}));

    CGImageRelease(image);
    EXPECT_EQ(returned.count, 1);
    EXPECT_EQ(returned.data, pixels.data());
}

TEST(ImageFromData, RefusesOtherLayoutsAndTooFewBytes) {
    std::vector<UInt32> pixels(16, 0);
    Returned returned;
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(&returned, pixels.data(), pixels.size() * 4, &GiveBack);
    struct Case {
        size_t width, height, bitsPerComponent, bitsPerPixel, rowBytes;
        CGBitmapInfo info;
    } refused[] = {
        {4, 4, 8, 32, 16, 0},         // no alpha first
        {4, 4, 16, 64, 32, kLayout},  // wider components
        {4, 4, 8, 24, 12, kLayout},   // no alpha
        {4, 4, 8, 32, 12, kLayout},   // rows too short for the width
        {4, 5, 8, 32, 16, kLayout},   // more rows than bytes
        {0, 4, 8, 32, 16, kLayout},   // empty
    };
    for (const Case& c : refused)
        EXPECT_EQ(CGImageCreate(c.width, c.height, c.bitsPerComponent, c.bitsPerPixel, c.rowBytes, nullptr, c.info,
                                provider, nullptr, false, kCGRenderingIntentDefault),
                  nullptr)
            << c.width << "x" << c.height << " " << c.bitsPerPixel << " " << c.rowBytes;
    EXPECT_EQ(CGDataProviderCreateWithData(nullptr, nullptr, 0, nullptr), nullptr);
    CGDataProviderRelease(provider);
    EXPECT_EQ(returned.count, 1);
}

} // namespace
