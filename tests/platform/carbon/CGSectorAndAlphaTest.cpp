// Arcs turn by their angles in user space, so a sector clipped in a view's
// top-down context opens the way the angles run; the context's alpha fades
// images and fills together.
#include "carbon/hiview/CoreGraphics.h"

#include "base/MacErrors.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A top-down bitmap, as a view's context is, cleared to transparent.
struct Bitmap {
    Bitmap() : context(CGBitmapContextCreate(nullptr, 80, 80, 8, 0, CGColorSpaceCreateDeviceRGB(), 0)) {}
    ~Bitmap() { CGContextRelease(context); }
    UInt32 At(int x, int y) const {
        auto* pixels = static_cast<const UInt8*>(CGBitmapContextGetData(context));
        return *reinterpret_cast<const UInt32*>(pixels + y * CGBitmapContextGetBytesPerRow(context) + x * 4);
    }
    CGContextRef context;
};

constexpr UInt32 kRed = 0xFFFF0000;

// The sector around (40, 40) of radius 34, from start to end, filled through
// a clip to its path.
void FillSector(CGContextRef c, double start, double end, int clockwise) {
    CGContextSaveGState(c);
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, 40, 40);
    CGContextAddArc(c, 40, 40, 34, start, end, clockwise);
    CGContextClosePath(c);
    CGContextClip(c);
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 80, 80));
    CGContextRestoreGState(c);
}

TEST(CGSectorTest, ASectorOpensTheWayItsAnglesRun) {
    struct Case {
        double end;
        int clockwise;
        double probe; // angle of a point 20 from the centre
        bool inside;
    };
    const double pi = M_PI;
    const Case cases[] = {
        // From pointing left toward pointing up: half way covers 45 degrees.
        {pi + pi / 4, 0, pi + pi / 8, true},
        {pi + pi / 4, 0, pi + 3 * pi / 8, false},
        {pi + pi / 4, 0, pi - pi / 8, false},
        {pi + pi / 2, 0, pi + 3 * pi / 8, true},
        // Past a quarter the sector goes on toward the right.
        {pi + 3 * pi / 4, 0, pi + 5 * pi / 8, true},
        // With the flag set the angle shrinks: from left toward down.
        {pi / 2, 1, pi - pi / 4, true},
        {pi / 2, 1, pi + pi / 8, false},
    };
    for (const Case& k : cases) {
        Bitmap b;
        FillSector(b.context, pi, k.end, k.clockwise);
        int x = int(std::lround(40 + 20 * std::cos(k.probe))), y = int(std::lround(40 + 20 * std::sin(k.probe)));
        EXPECT_EQ(b.At(x, y) == kRed, k.inside) << "end " << k.end << " clockwise " << k.clockwise << " at " << x
                                                << "," << y;
    }
}

TEST(CGAlphaTest, TheContextsAlphaFadesImagesAndFillsAlike) {
    Bitmap source;
    CGContextSetRGBFillColor(source.context, 1, 0, 0, 1);
    CGContextFillRect(source.context, CGRectMake(0, 0, 80, 80));
    CGImageRef red = CGBitmapContextCreateImage(source.context);

    Bitmap b;
    CGContextSetAlpha(b.context, 0.5);
    CGRect left = CGRectMake(0, 0, 20, 10);
    EXPECT_EQ(HIViewDrawCGImage(b.context, &left, red), noErr);
    CGContextSetRGBFillColor(b.context, 0, 0, 0, 0.3);
    CGContextFillRect(b.context, CGRectMake(20, 0, 20, 10));
    EXPECT_NEAR(double(b.At(5, 5) >> 24), 0.5 * 255, 1.5);
    EXPECT_NEAR(double((b.At(5, 5) >> 16) & 0xFF), 0.5 * 255, 1.5) << "still red, premultiplied";
    EXPECT_NEAR(double(b.At(30, 5) >> 24), 0.15 * 255, 1.5);
    EXPECT_EQ(b.At(5, 15), 0u) << "the image stays in its rectangle";

    EXPECT_EQ(HIViewDrawCGImage(b.context, nullptr, red), paramErr);
    EXPECT_EQ(HIViewDrawCGImage(b.context, &left, nullptr), paramErr);
    EXPECT_EQ(HIViewDrawCGImage(nullptr, &left, red), paramErr);
    CGImageRelease(red);
}

} // namespace
