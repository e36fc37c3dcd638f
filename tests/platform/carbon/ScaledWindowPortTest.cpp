// Window ports whose surfaces hold more pixels than the port has (a desktop
// that asks for larger text): drawing, reading, inverting, copying and
// scrolling work on the surface's own pixels, so no detail finer than the
// port's pixels is lost.
#include "carbon/drawing/Inversion.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/processes/LowMem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kRed = {0xFFFF, 0, 0};

bool Same(const RGBColor& a, const RGBColor& b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

class ScaledWindowPort : public ::testing::Test {
protected:
    void TearDown() override {
        for (CGrafPtr port : fPorts) quickdraw::DisposePort(port);
        quickdraw::SetWindowScale(1);
        SetPort(fSaved);
    }

    // A white window port of that many of its pixels, current.
    CGrafPtr Window(double scale, short width, short height) {
        quickdraw::SetWindowScale(scale);
        CGrafPtr port = quickdraw::NewWindowPort(Rect{0, 0, height, width});
        fPorts.push_back(port);
        SetPort(port);
        RGBForeColor(&kBlack);
        RGBBackColor(&kWhite);
        return port;
    }

    static UInt32* Pixel(CGrafPtr port, int x, int y) {
        cairo_surface_t* surface = quickdraw::PortSurface(port);
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        return reinterpret_cast<UInt32*>(data + size_t(y) * size_t(cairo_image_surface_get_stride(surface))) + x;
    }

    // A row of the surface's pixels as '#' (black) and '.' (anything else).
    static std::string Row(CGrafPtr port, int y) {
        std::string row;
        for (int x = 0; x < cairo_image_surface_get_width(port->surface); ++x)
            row += (*Pixel(port, x, y) & 0xFFFFFF) == 0 ? '#' : '.';
        return row;
    }

    // Every other pixel of the surface's row black: a detail finer than the
    // port's pixels, as text drawn at the surface's resolution has.
    static void Comb(CGrafPtr port, int y) {
        for (int x = 0; x < cairo_image_surface_get_width(port->surface); x += 2) *Pixel(port, x, y) = 0xFF000000;
        cairo_surface_mark_dirty(port->surface);
    }

    std::vector<CGrafPtr> fPorts;
    GrafPtr fSaved = [] {
        GrafPtr port = nullptr;
        GetPort(&port);
        return port;
    }();
};

TEST_F(ScaledWindowPort, HoldsTheScaledPixelsAndPaintsThoseWhoseCentresLieInside) {
    struct Case {
        double scale;
        Rect painted;
        int surfaceWidth;
        const char* row; // the surface's row through the rectangle
    } cases[] = {
        {1, {1, 1, 3, 3}, 6, ".##..."},
        {1.5, {1, 1, 3, 3}, 9, ".###....."},
        {2, {1, 1, 3, 3}, 12, "..####......"},
        {1.5, {0, 3, 2, 5}, 9, "....###.."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        CGrafPtr port = Window(c.scale, 6, 4);
        Rect bounds;
        GetPortBounds(port, &bounds);
        EXPECT_EQ(bounds.right, 6);
        EXPECT_EQ(bounds.bottom, 4);
        EXPECT_EQ(cairo_image_surface_get_width(port->surface), c.surfaceWidth);
        PaintRect(&c.painted);
        EXPECT_EQ(Row(port, int(c.painted.top * c.scale + c.scale / 2)), c.row);
        // The port's pixels read as what was painted over them.
        EXPECT_TRUE(Same(GetPortPixel(port, c.painted.left, c.painted.top), kBlack));
        EXPECT_TRUE(Same(GetPortPixel(port, short(c.painted.right), c.painted.top), kWhite));
    }
}

TEST_F(ScaledWindowPort, InvertsTheSurfacePixelsThatPaintingWouldCover) {
    LMSetHiliteMode(0xFF);
    for (double scale : {1.5, 2.0}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        CGrafPtr port = Window(scale, 6, 4);
        Rect r{1, 1, 3, 3};
        PaintRect(&r);
        std::string painted = Row(port, 2);
        EraseRect(&port->portBounds);
        InvertRect(&r);
        EXPECT_EQ(Row(port, 2), painted);
        InvertRect(&r);
        EXPECT_EQ(Row(port, 2), std::string(painted.size(), '.'));
    }
}

TEST_F(ScaledWindowPort, CopiesAndScrollsKeepDetailFinerThanThePortsPixels) {
    CGrafPtr from = Window(2, 8, 8);
    Comb(from, 1);
    std::string comb = Row(from, 1);
    ASSERT_EQ(comb, "#.#.#.#.#.#.#.#.");

    // To another window of the same scale, one of its pixels down.
    CGrafPtr to = Window(2, 8, 8);
    Rect source{0, 0, 1, 8}, destination{1, 0, 2, 8};
    CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &source, &destination, srcCopy, nullptr);
    EXPECT_EQ(Row(to, 3), comb);

    // Within one window, scrolled three of its pixels down.
    SetPort(from);
    Rect all{0, 0, 8, 8};
    RgnHandle update = NewRgn();
    ScrollRect(&all, 0, 3, update);
    EXPECT_EQ(Row(from, 7), comb);
    Rect uncovered;
    GetRegionBounds(update, &uncovered);
    EXPECT_EQ(uncovered.bottom, 3);
    DisposeRgn(update);

    // Grown, the window keeps its pixels and its scale.
    ASSERT_TRUE(quickdraw::ResizeWindowPort(from, 10, 10));
    EXPECT_EQ(cairo_image_surface_get_width(from->surface), 20);
    EXPECT_EQ(Row(from, 7), comb + "....");
}

TEST_F(ScaledWindowPort, TransparentCopiesLeaveTheKeyColourOutAtTheSurfacesResolution) {
    CGrafPtr from = Window(2, 4, 4);
    Comb(from, 0);
    CGrafPtr to = Window(2, 4, 4);
    RGBForeColor(&kRed);
    PaintRect(&to->portBounds);
    Rect r{0, 0, 1, 4};
    CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &r, &r, transparent, nullptr);
    // Black where the comb is, the red still between its teeth.
    EXPECT_EQ(*Pixel(to, 0, 0) & 0xFFFFFF, 0u);
    EXPECT_EQ(*Pixel(to, 1, 0) & 0xFFFFFF, 0xFF0000u);
}

} // namespace
