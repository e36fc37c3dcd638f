/*
 * Changes a port's pixels directly in the memory of its surface, since the hilite swap depends on
 * the colour each pixel already has. InvertRect first reduces the rectangle to surface pixels that
 * lie within the clip, the visible region and the surface, then passes that area with a per-pixel
 * function to ChangePixels. The hilite colour is one global shared by all ports.
 */
#include "carbon/drawing/Inversion.h"

#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/processes/LowMem.h"

namespace {

RGBColor sHiliteRGB = {0xB5B5, 0xD5D5, 0xFFFF};

constexpr UInt32 kColourBits = 0x00FFFFFF;

UInt32 Pixel(const RGBColor& c) {
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
}

// The surface's pixels to invert.
void PixelsToInvert(CGrafPtr port, const Rect& rect, pixman_region32_t* area) {
    pixman_region32_init_rect(area, rect.left, rect.top, unsigned(rect.right - rect.left),
                              unsigned(rect.bottom - rect.top));
    // Both regions are in port coordinates, so they must be applied before the area is shifted to
    // the surface's origin and scaled.
    pixman_region32_intersect(area, area, &port->clip.region);
    pixman_region32_intersect(area, area, &port->vis.region);
    pixman_region32_translate(area, -port->portBounds.left, -port->portBounds.top);
    quickdraw::ToSurfacePixels(port, area);
    // Cutting to the surface's own size keeps ChangePixels, which checks no bounds, inside the
    // pixel memory.
    pixman_box32_t surface = {0, 0, cairo_image_surface_get_width(port->surface),
                              cairo_image_surface_get_height(port->surface)};
    pixman_region32_t bounds;
    pixman_region32_init_with_extents(&bounds, &surface);
    pixman_region32_intersect(area, area, &bounds);
    pixman_region32_fini(&bounds);
}

template <typename Change> void ChangePixels(CGrafPtr port, pixman_region32_t* area, Change change) {
    ++port->changes;
    // Cairo must finish pending drawing before the memory is touched, and be told afterwards that
    // it changed.
    cairo_surface_flush(port->surface);
    unsigned char* data = cairo_image_surface_get_data(port->surface);
    int stride = cairo_image_surface_get_stride(port->surface);
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(area, &count);
    for (int i = 0; i < count; ++i)
        for (int y = boxes[i].y1; y < boxes[i].y2; ++y) {
            auto* row = reinterpret_cast<UInt32*>(data + size_t(y) * size_t(stride));
            for (int x = boxes[i].x1; x < boxes[i].x2; ++x) row[x] = change(row[x]);
        }
    cairo_surface_mark_dirty(port->surface);
}

} // namespace

void InvertRect(const Rect* rect) {
    UInt8 mode = LMGetHiliteMode();
    // Set before the early return, so that an empty rectangle also ends hilite mode; the choice
    // below uses the saved mode.
    LMSetHiliteMode(UInt8(mode | (1 << pHiliteBit)));
    CGrafPtr port = quickdraw::CurrentPort();
    if (!port || !port->surface || rect->left >= rect->right || rect->top >= rect->bottom) return;
    pixman_region32_t area;
    PixelsToInvert(port, *rect, &area);
    if ((mode & (1 << pHiliteBit)) == 0) {
        UInt32 back = Pixel(port->back), hilite = Pixel(sHiliteRGB);
        // The top byte is carried over. With a white back colour and the first hilite colour,
        // 0xFFFFFFFF becomes 0xFFB5D5FF, and a second pass turns it back.
        ChangePixels(port, &area, [back, hilite](UInt32 p) {
            UInt32 colour = p & kColourBits;
            if (colour == back) return (p & ~kColourBits) | hilite;
            if (colour == hilite) return (p & ~kColourBits) | back;
            return p;
        });
    } else {
        ChangePixels(port, &area, [](UInt32 p) { return p ^ kColourBits; });
    }
    pixman_region32_fini(&area);
}

void LMGetHiliteRGB(RGBColor* color) { *color = sHiliteRGB; }

void LMSetHiliteRGB(const RGBColor* color) { sHiliteRGB = *color; }
