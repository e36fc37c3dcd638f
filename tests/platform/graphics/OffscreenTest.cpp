// Offscreen worlds: depth and size, erasing with the back colour, copies
// between worlds (plain, scaled, masked, transparent), resizing and pictures.
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDraw.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks offscreen worlds by painting known colours into them, running one drawing call and
// reading single pixels back. A fixture saves the current port, hands out worlds and releases them
// after each test. The current port is shared state: Paint and Copy switch to the world they draw
// into and leave it current, so a later ClipRect or DrawPicture acts on the world painted last.
// Rect literals run top, left, bottom, right, while World and the pixel checks take the horizontal
// value first.
constexpr RGBColor kRed = {0xFFFF, 0, 0};
constexpr RGBColor kBlue = {0, 0, 0xFFFF};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack = {0, 0, 0};

// Compares the high byte of each channel, since a 32-bit world keeps eight bits a channel: 0xFFFF
// and 0xFF00 both count as 0xFF.
bool Same(const RGBColor& a, const RGBColor& b) {
    return (a.red >> 8) == (b.red >> 8) && (a.green >> 8) == (b.green >> 8) && (a.blue >> 8) == (b.blue >> 8);
}

// A macro rather than a function, so that a failure is reported at the line of the test that used
// it.
#define EXPECT_PIXEL(world, h, v, color) EXPECT_TRUE(Same(GetPortPixel(world, h, v), color)) << "at " << h << "," << v

// A world made current for the test's drawing; the previous port comes back
// at the end.
class OffscreenTest : public ::testing::Test {
protected:
    void SetUp() override { GetGWorld(&fSavedPort, &fSavedDevice); }
    // The saved port becomes current first, so that no world is disposed of while it is still the
    // one being drawn into.
    void TearDown() override {
        SetGWorld(fSavedPort, fSavedDevice);
        for (GWorldPtr w : fWorlds) DisposeGWorld(w);
    }

    // The world is remembered in fWorlds and released by TearDown, so a test must not dispose of
    // it itself. EXPECT is used because the ASSERT macros cannot stand in a function that returns
    // a value.
    GWorldPtr World(short left, short top, short right, short bottom) {
        Rect r;
        SetRect(&r, left, top, right, bottom);
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, 32, &r, nullptr, nullptr, 0), noErr);
        fWorlds.push_back(world);
        return world;
    }

    // Fills the whole world with one colour, then a rectangle with another.
    void Paint(GWorldPtr world, const RGBColor& all, const Rect& inner, const RGBColor& color) {
        SetGWorld(world, nullptr);
        Rect bounds;
        GetPortBounds(world, &bounds);
        RGBBackColor(&all);
        // EraseRect fills with the back colour, so both fills are made by changing that colour
        // first. An empty inner rectangle erases nothing and leaves the world in one colour.
        EraseRect(&bounds);
        RGBBackColor(&color);
        EraseRect(&inner);
        // White is put back because the transparent copy takes the back colour as its key; a
        // leftover colour would change which pixels are skipped.
        RGBBackColor(&kWhite);
    }

    void Copy(GWorldPtr from, GWorldPtr to, const Rect& src, const Rect& dst, short mode, RgnHandle mask) {
        // The destination must be current before the copy, because CopyBits works with the current
        // port's colours. A null mask leaves the copy limited by the destination rectangle alone.
        SetGWorld(to, nullptr);
        CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &src, &dst, mode, mask);
        EXPECT_EQ(QDError(), noErr);
    }

    CGrafPtr fSavedPort = nullptr;
    GDHandle fSavedDevice = nullptr;
    std::vector<GWorldPtr> fWorlds;
};

TEST_F(OffscreenTest, WorldsHaveTheirBoundsAndThirtyTwoOrOneBitDepth) {
    const Rect bounds = {10, 20, 50, 120}; // 100 wide, 40 high
    struct Case {
        short depth;
        OSErr result;
        short pixelDepth;
    };
    // Depth 0 leaves the choice to the call and gives 32 bits. Depth 8 is refused and must leave
    // the pointer null.
    for (Case c : {Case{0, noErr, 32}, Case{32, noErr, 32}, Case{8, cDepthErr, 0}, Case{1, noErr, 1}}) {
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorld(&world, c.depth, &bounds, nullptr, nullptr, 0), c.result) << c.depth;
        if (c.result != noErr) {
            EXPECT_EQ(world, nullptr);
            continue;
        }
        PixMapHandle pixels = GetGWorldPixMap(world);
        EXPECT_EQ(GetPixDepth(pixels), c.pixelDepth);
        // A lower bound, as rows may be padded: 100 pixels need at least 400 bytes at 32 bits, and
        // the division gives 12 at one bit.
        EXPECT_GE(GetPixRowBytes(pixels), 100 * c.pixelDepth / 8);
        Rect r;
        GetPortBounds(world, &r);
        EXPECT_EQ(r.left, 20);
        EXPECT_EQ(r.top, 10);
        EXPECT_EQ(r.right, 120);
        EXPECT_EQ(r.bottom, 50);
        DisposeGWorld(world);
    }
    // Top equals bottom, so the rectangle has no height although it is 10 wide.
    const Rect empty = {0, 0, 0, 10};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &empty, nullptr, nullptr, 0), paramErr);
}

TEST_F(OffscreenTest, EraseRectFillsWithTheBackColourWithinTheClip) {
    GWorldPtr w = World(0, 0, 20, 20);
    // Right and bottom edges are exclusive: the red square covers 5 to 9 both ways, so 9,9 is red
    // and 10,10 is still white.
    Paint(w, kWhite, Rect{5, 5, 10, 10}, kRed);
    EXPECT_PIXEL(w, 4, 4, kWhite);
    EXPECT_PIXEL(w, 5, 5, kRed);
    EXPECT_PIXEL(w, 9, 9, kRed);
    EXPECT_PIXEL(w, 10, 10, kWhite);

    // Only the clipped part changes; the clip comes back intact.
    RgnHandle saved = NewRgn();
    GetClip(saved);
    // The right edge is 8, so columns 0 to 7 may change. Erasing the whole world then turns 7,2
    // blue, while 8,2 and 9,9 keep their colours.
    Rect clip = {0, 0, 20, 8};
    ClipRect(&clip);
    RGBBackColor(&kBlue);
    Rect all = {0, 0, 20, 20};
    EraseRect(&all);
    SetClip(saved);
    DisposeRgn(saved);
    EXPECT_PIXEL(w, 7, 2, kBlue);
    EXPECT_PIXEL(w, 8, 2, kWhite);
    EXPECT_PIXEL(w, 9, 9, kRed);
}

TEST_F(OffscreenTest, CopyBitsMovesPixelsBetweenWorlds) {
    GWorldPtr src = World(0, 0, 10, 10);
    Paint(src, kBlue, Rect{2, 2, 6, 6}, kRed);
    // The destination's coordinates start elsewhere.
    GWorldPtr dst = World(100, 100, 130, 130);
    Paint(dst, kWhite, Rect{0, 0, 0, 0}, kWhite);

    // The copy shifts by 110: source pixels 2 to 5 are red and land on 112 to 115, source pixel 6
    // lands on 116, and 120 lies just outside the copy.
    Copy(src, dst, Rect{0, 0, 10, 10}, Rect{110, 110, 120, 120}, srcCopy, nullptr);
    EXPECT_PIXEL(dst, 109, 109, kWhite);
    EXPECT_PIXEL(dst, 110, 110, kBlue);
    EXPECT_PIXEL(dst, 112, 112, kRed);
    EXPECT_PIXEL(dst, 115, 115, kRed);
    EXPECT_PIXEL(dst, 116, 116, kBlue);
    EXPECT_PIXEL(dst, 120, 120, kWhite);
}

TEST_F(OffscreenTest, CopyBitsScalesMasksAndKeysOutTheBackColour) {
    GWorldPtr src = World(0, 0, 4, 4);
    Paint(src, kWhite, Rect{0, 0, 2, 2}, kRed);

    // Twice the size: the red quarter covers 4 x 4 pixels.
    GWorldPtr scaled = World(0, 0, 8, 8);
    Paint(scaled, kBlack, Rect{0, 0, 0, 0}, kBlack);
    // Each source pixel becomes 2 x 2: column 1 fills 2 and 3, column 2 starts at 4. Pure red
    // beside pure white shows that scaling does not blend the colours at the edge.
    Copy(src, scaled, Rect{0, 0, 4, 4}, Rect{0, 0, 8, 8}, srcCopy, nullptr);
    EXPECT_PIXEL(scaled, 3, 3, kRed);
    EXPECT_PIXEL(scaled, 4, 4, kWhite);

    // A mask lets only its rectangles change.
    GWorldPtr masked = World(0, 0, 4, 4);
    Paint(masked, kBlue, Rect{0, 0, 0, 0}, kBlue);
    RgnHandle mask = NewRgn();
    // SetRectRgn takes left, top, right, bottom, so the mask is the single column 0, four rows
    // high. At 0,3 the source is white, and that white is copied too.
    SetRectRgn(mask, 0, 0, 1, 4);
    Copy(src, masked, Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, srcCopy, mask);
    DisposeRgn(mask);
    EXPECT_PIXEL(masked, 0, 0, kRed);
    EXPECT_PIXEL(masked, 0, 3, kWhite);
    EXPECT_PIXEL(masked, 1, 0, kBlue);

    // Transparent: the source's white (the back colour) leaves blue behind.
    GWorldPtr keyed = World(0, 0, 4, 4);
    Paint(keyed, kBlue, Rect{0, 0, 0, 0}, kBlue);
    Copy(src, keyed, Rect{0, 0, 4, 4}, Rect{0, 0, 4, 4}, transparent, nullptr);
    EXPECT_PIXEL(keyed, 1, 1, kRed);
    EXPECT_PIXEL(keyed, 3, 3, kBlue);
}

TEST_F(OffscreenTest, CopyBitsRefusesUnknownBitmapsAndModes) {
    GWorldPtr a = World(0, 0, 4, 4);
    // A zeroed bitmap that belongs to no world, so there are no pixels to be found for it.
    BitMap stranger = {};
    Rect r = {0, 0, 4, 4};
    CopyBits(&stranger, GetPortBitMapForCopyBits(a), &r, &r, srcCopy, nullptr);
    EXPECT_EQ(QDError(), paramErr);
    // Both bitmaps are known here, so the mode alone must cause the refusal.
    CopyBits(GetPortBitMapForCopyBits(a), GetPortBitMapForCopyBits(a), &r, &r, 1 /* srcOr */, nullptr);
    EXPECT_EQ(QDError(), paramErr);
}

TEST_F(OffscreenTest, UpdateGWorldKeepsThePixelsThatStillFit) {
    GWorldPtr w = World(0, 0, 10, 10);
    Paint(w, kBlue, Rect{8, 8, 10, 10}, kRed);
    Rect larger = {0, 0, 20, 30};
    // The result is a set of flags whose negative values, read as signed, are errors. The new
    // bounds are 30 wide and 20 high, and the old 10 x 10 pixels stay at the top left.
    EXPECT_GE(SInt32(UpdateGWorld(&w, 0, &larger, nullptr, nullptr, 0)), 0);
    Rect r;
    GetPortBounds(w, &r);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 20);
    EXPECT_PIXEL(w, 9, 9, kRed);
    EXPECT_PIXEL(w, 0, 0, kBlue);
    Rect bad = {0, 0, 10, 10};
    EXPECT_LT(SInt32(UpdateGWorld(&w, 8, &bad, nullptr, nullptr, 0)), 0);
}

// Cairo may deliver the PNG in several pieces, so each call appends to the vector passed as the
// closure. Returning success lets the writing go on.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::vector<unsigned char>*>(closure)->insert(static_cast<std::vector<unsigned char>*>(closure)->end(),
                                                              data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG picture of 6 x 3 pixels: left half red, right half blue.
PicHandle MakePicture() {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 6, 3);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 3, 3);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 3, 0, 3, 3);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<unsigned char> png;
    cairo_surface_write_to_png_stream(image, AppendBytes, &png);
    cairo_surface_destroy(image);
    // The handle holds the PNG bytes and nothing else, so its size is the picture's length. The
    // caller owns it and releases it with DisposeHandle.
    Handle h = NewHandle(Size(png.size()));
    std::copy(png.begin(), png.end(), *h);
    return reinterpret_cast<PicHandle>(h);
}

TEST_F(OffscreenTest, PicturesArePNGDrawnToScale) {
    PicHandle picture = MakePicture();
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    EXPECT_EQ(frame.right, 6);
    EXPECT_EQ(frame.bottom, 3);

    GWorldPtr w = World(0, 0, 20, 20);
    Paint(w, kWhite, Rect{0, 0, 0, 0}, kWhite);
    // Six high and twelve wide, so both axes double: red covers columns 0 to 5, blue 6 to 11, and
    // row 8 lies below the picture.
    Rect dst = {0, 0, 6, 12}; // twice as wide
    DrawPicture(picture, &dst);
    EXPECT_EQ(QDError(), noErr);
    EXPECT_PIXEL(w, 2, 2, kRed);
    EXPECT_PIXEL(w, 10, 2, kBlue);
    EXPECT_PIXEL(w, 2, 8, kWhite);

    // Bytes that are no PNG (a truncated header) draw nothing.
    SetHandleSize(reinterpret_cast<Handle>(picture), 20);
    // Twenty bytes hold the 8-byte signature, the header chunk's length and type, and the width;
    // the height is already cut off.
    QDGetPictureBounds(picture, &frame);
    EXPECT_TRUE(EmptyRect(&frame));
    DrawPicture(picture, &dst);
    EXPECT_EQ(QDError(), paramErr);
    DisposeHandle(reinterpret_cast<Handle>(picture));
}

} // namespace
