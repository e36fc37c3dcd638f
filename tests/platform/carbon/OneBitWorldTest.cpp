// 1-bit offscreen worlds: a copy into one turns each pixel black or white by
// its nearness to either, the world's bitmap gives the pixels out as set
// bits, and BitMapToRegion turns set bits into a region; together they give
// the shape of an image drawn over black.
#include "CurrentWorld.h"

#include "carbon/hiview/CoreGraphics.h"
#include "carbon/hiview/QDCGContext.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Exact on purpose: a pixel of a 1-bit world reads as full black or full white, so a grey
// satisfies neither this nor IsWhite.
bool IsBlack(const RGBColor& c) { return c.red == 0 && c.green == 0 && c.blue == 0; }
bool IsWhite(const RGBColor& c) { return c.red == 0xFFFF && c.green == 0xFFFF && c.blue == 0xFFFF; }

// A 1-bit world of its own, erased to white.
struct OneBitWorld {
    // Drawing goes to the current port, so the new world is made current for the erasing and the
    // former port and device are put back afterwards. Without that, later drawing meant for
    // another world would land in this one. On failure only the status is set, which the caller
    // checks.
    explicit OneBitWorld(Rect bounds) {
        status = NewGWorld(&world, 1, &bounds, nullptr, nullptr, 0);
        if (status != noErr) return;
        CGrafPtr savedPort;
        GDHandle savedDevice;
        GetGWorld(&savedPort, &savedDevice);
        SetGWorld(world, nullptr);
        EraseRect(&bounds);
        SetGWorld(savedPort, savedDevice);
    }
    ~OneBitWorld() {
        if (world) DisposeGWorld(world);
    }
    // Takes port coordinates and subtracts the corner of the bounds. Eight pixels share a byte,
    // the leftmost in the highest bit: in a world with the corner 5, 5 the pixel h 20, v 10 is x
    // 15, y 5, so byte 1 of row 5 with the mask 0x01. A set bit is black. The point has to lie
    // inside the bounds, as nothing here checks it.
    bool Bit(int h, int v) const {
        PixMapHandle pm = GetGWorldPixMap(world);
        Rect bounds;
        GetPixBounds(pm, &bounds);
        const auto* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        int x = h - bounds.left, y = v - bounds.top;
        return (base[y * GetPixRowBytes(pm) + x / 8] & (0x80 >> (x % 8))) != 0;
    }
    GWorldPtr world = nullptr;
    QDErr status = noErr;
};

// A colour is equally far from black and white when its channels add up to one and a half times
// 0xFFFF, or 98302.5. Grey 0x7F7F gives 97917 and turns black, 0x8080 gives 98688 and turns white.
// Red alone stays below with 65535, while 0xC000, 0xC000, 0x4000 is above with 114688.
TEST(OneBitWorldTest, ACopyIntoItTurnsEachPixelBlackOrWhiteByNearness) {
    struct Case {
        RGBColor colour;
        bool black;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{0xFFFF, 0xFFFF, 0xFFFF}, false},
        {{0x7F7F, 0x7F7F, 0x7F7F}, true},
        {{0x8080, 0x8080, 0x8080}, false},
        {{0xFFFF, 0, 0}, true},
        {{0xFFFF, 0xFFFF, 0}, false},
        {{0, 0, 0xC8C8}, true},
        {{0xC000, 0xC000, 0x4000}, false},
    };
    const short count = short(std::size(cases));
    const Rect bounds = {0, 0, 2, count};
    CurrentWorld deep(bounds);
    ASSERT_EQ(deep.Status(), noErr);
    for (short i = 0; i < count; ++i) {
        RGBForeColor(&cases[i].colour);
        // A Rect is top, left, bottom, right, so this is column i, one pixel wide and both rows
        // high.
        Rect column = {0, i, 2, short(i + 1)};
        PaintRect(&column);
    }
    OneBitWorld mono(bounds);
    ASSERT_EQ(mono.status, noErr);
    EXPECT_EQ(GetPixDepth(GetGWorldPixMap(mono.world)), 1);
    EXPECT_EQ(GetPixRowBytes(GetGWorldPixMap(mono.world)) % 2, 0) << "rows are whole words";
    // Column 0 is black in the source, so this has to be read before the copy to show that the
    // world started white.
    EXPECT_FALSE(mono.Bit(0, 0)) << "erased to white";

    CopyBits(GetPortBitMapForCopyBits(deep.World()), GetPortBitMapForCopyBits(mono.world), &bounds, &bounds, srcCopy,
             nullptr);
    // CopyBits returns no status; its error is read here, before another drawing call can replace
    // it.
    EXPECT_EQ(QDError(), noErr);
    for (short i = 0; i < count; ++i) {
        // Row 1 is read, once as a colour and once as the raw bit, so the row bytes take part in
        // finding the pixel.
        RGBColor pixel = GetPortPixel(mono.world, i, 1);
        EXPECT_TRUE(cases[i].black ? IsBlack(pixel) : IsWhite(pixel)) << "column " << i;
        EXPECT_EQ(mono.Bit(i, 1), cases[i].black) << "column " << i;
    }
}

TEST(OneBitWorldTest, BitMapToRegionGivesTheSetBitsInTheBitmapsCoordinates) {
    // Ten pixels wide at (left 10, top 20); the bits past the tenth are row
    // padding and count for nothing.
    std::vector<UInt8> bytes = {
        0b11000000, 0b11111111, // pixels 0-1 and 8-9, then padding
        0b00000000, 0b00000000, //
        0b00111100, 0b00000000, // pixels 2-5
    };
    // Two bytes a row hold 16 bits, but the bounds run from 10 to 20, so the last six bits of each
    // row are padding. In the first row those bits are set, to show that they are left out.
    BitMap bits{reinterpret_cast<Ptr>(bytes.data()), 2, Rect{20, 10, 23, 20}};
    RgnHandle region = NewRgn();
    ASSERT_EQ(BitMapToRegion(region, &bits), noErr);
    struct Probe {
        short h, v;
        bool in;
    };
    // The point 12, 22 is pixel 2 of the third row, which is set; 16, 22 is pixel 6, which is
    // clear. The point 20, 20 falls on a set padding bit and must be outside.
    const Probe probes[] = {
        {10, 20, true},  {11, 20, true},  {12, 20, false}, {18, 20, true},  {19, 20, true}, {20, 20, false},
        {10, 21, false}, {12, 22, true},  {15, 22, true},  {16, 22, false}, {0, 0, false},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(bool(PtInRgn(Point{p.v, p.h}, region)), p.in) << p.h << "," << p.v;
    Rect box;
    GetRegionBounds(region, &box);
    // The box spans all rows: the right edge comes from pixel 9 of the first row and the bottom
    // from the third row, both edges exclusive.
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.right, 20);
    EXPECT_EQ(box.bottom, 23);

    // A 1-bit world's own bitmap, in its port's coordinates.
    OneBitWorld mono(Rect{5, 5, 25, 45});
    ASSERT_EQ(mono.status, noErr);
    CGrafPtr savedPort;
    GDHandle savedDevice;
    GetGWorld(&savedPort, &savedDevice);
    SetGWorld(mono.world, nullptr);
    Rect square = {10, 20, 15, 30};
    PaintRect(&square);
    SetGWorld(savedPort, savedDevice);
    ASSERT_EQ(BitMapToRegion(region, GetPortBitMapForCopyBits(mono.world)), noErr);
    GetRegionBounds(region, &box);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.bottom, 15);
    EXPECT_EQ(box.right, 30);

    CurrentWorld deep(Rect{0, 0, 4, 4});
    // Only 1-bit maps can become a region; a deeper one and a null one are each refused with their
    // own error.
    EXPECT_EQ(BitMapToRegion(region, GetPortBitMapForCopyBits(deep.World())), pixmapTooDeepErr);
    EXPECT_EQ(BitMapToRegion(region, nullptr), paramErr);
    DisposeRgn(region);
}

// An 8 × 8 image: its top half opaque white, the bottom left quarter
// transparent, the bottom right quarter opaque dark grey.
CGImageRef TestImage() {
    CGContextRef c = CGBitmapContextCreate(nullptr, 8, 8, 8, 0, CGColorSpaceCreateDeviceRGB(), 0);
    CGContextSetRGBFillColor(c, 1, 1, 1, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 8, 4));
    // Three channels of 0.2 add up to 0.6, well below the 1.5 that divides black from white, so
    // this quarter turns black in a 1-bit copy. The bottom left quarter is not painted and stays
    // transparent.
    CGContextSetRGBFillColor(c, 0.2, 0.2, 0.2, 1);
    CGContextFillRect(c, CGRectMake(4, 4, 4, 4));
    CGImageRef image = CGBitmapContextCreateImage(c);
    CGContextRelease(c);
    return image;
}

TEST(OneBitWorldTest, AnImagesShapeIsWhereItLiesDarkOverBlack) {
    const Rect bounds = {0, 0, 8, 8};
    CGImageRef image = TestImage();
    CurrentWorld deep(bounds);
    ASSERT_EQ(deep.Status(), noErr);
    EraseRect(&bounds);
    CGContextRef context = nullptr;
    ASSERT_EQ(QDBeginCGContext(deep.World(), &context), noErr);
    CGRect whole = CGRectMake(0, 0, 8, 8);
    // Clears away the white that EraseRect left. Without this the white would show through the
    // transparent quarter, which would then count as light and drop out of the shape.
    CGContextClearRect(context, whole);
    ASSERT_EQ(HIViewDrawCGImage(context, &whole, image), noErr);
    // The context is ended before CopyBits reads the pixels of the world.
    QDEndCGContext(deep.World(), &context);

    OneBitWorld mono(bounds);
    CopyBits(GetPortBitMapForCopyBits(deep.World()), GetPortBitMapForCopyBits(mono.world), &bounds, &bounds, srcCopy,
             nullptr);
    RgnHandle shape = NewRgn();
    ASSERT_EQ(BitMapToRegion(shape, GetPortBitMapForCopyBits(mono.world)), noErr);
    Rect box;
    GetRegionBounds(shape, &box);
    EXPECT_EQ(box.top, 4) << "the image stands upright: its white top half is out";
    EXPECT_EQ(box.bottom, 8);
    // A Point is v first, then h: 5, 1 lies in the transparent bottom left quarter, 6, 6 in the
    // grey one and 1, 1 in the white top half.
    EXPECT_TRUE(PtInRgn(Point{5, 1}, shape)) << "transparent counts as dark";
    EXPECT_TRUE(PtInRgn(Point{6, 6}, shape));
    EXPECT_FALSE(PtInRgn(Point{1, 1}, shape));
    DisposeRgn(shape);
    CGImageRelease(image);
}

} // namespace
