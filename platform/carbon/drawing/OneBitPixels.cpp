// One-bit pixels: 1-bit worlds keep their Cairo surface (so every drawing
// call works on them unchanged) and bring it back to black and white after
// each call; bitmaps of set bits become regions.
#include "carbon/drawing/QuickDrawPorts.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UInt32 kBlack = 0x000000, kWhite = 0xFFFFFF;

// Nearer to black than to white: the squared distances to the two compare as
// the sum of the components does with half of white's.
bool NearerBlack(UInt32 pixel) {
    unsigned sum = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
    return 2 * sum < 3 * 255;
}

int EvenRowBytes(int width) {
    return (width + 15) / 16 * 2;
}

bool BitAt(const UInt8* row, int column) {
    return (row[column / 8] & (0x80 >> (column % 8))) != 0;
}

} // namespace

namespace quickdraw {

void KeepOneBit(CGrafPtr port) {
    cairo_surface_flush(port->surface);
    int width = cairo_image_surface_get_width(port->surface);
    int height = cairo_image_surface_get_height(port->surface);
    int stride = cairo_image_surface_get_stride(port->surface);
    unsigned char* data = cairo_image_surface_get_data(port->surface);
    int rowBytes = EvenRowBytes(width);
    port->oneBit.assign(size_t(rowBytes) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        auto* pixels = reinterpret_cast<UInt32*>(data + size_t(y) * size_t(stride));
        UInt8* bits = port->oneBit.data() + size_t(y) * size_t(rowBytes);
        for (int x = 0; x < width; ++x) {
            bool black = NearerBlack(pixels[x]);
            // Keep the unused top byte as Cairo wrote it.
            pixels[x] = (pixels[x] & 0xFF000000u) | (black ? kBlack : kWhite);
            if (black) bits[x / 8] |= UInt8(0x80 >> (x % 8));
        }
    }
    cairo_surface_mark_dirty(port->surface);
    port->bits.baseAddr = reinterpret_cast<Ptr>(port->oneBit.data());
    port->bits.rowBytes = short(rowBytes);
    port->bits.bounds = port->portBounds;
}

} // namespace quickdraw

OSErr BitMapToRegion(RgnHandle region, const BitMap* bMap) {
    if (!region || !bMap) return paramErr;
    CGrafPtr port = quickdraw::PortOfBitMap(bMap);
    if (port && port->depth != 1) return pixmapTooDeepErr;
    const Rect& bounds = bMap->bounds;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    // Bits 14 and 15 of rowBytes are flags, not the count.
    int rowBytes = bMap->rowBytes & 0x3FFF;
    std::vector<pixman_box32_t> runs;
    if (bMap->baseAddr && width > 0 && height > 0) {
        width = std::min(width, rowBytes * 8);
        const auto* base = reinterpret_cast<const UInt8*>(bMap->baseAddr);
        for (int y = 0; y < height; ++y) {
            const UInt8* row = base + size_t(y) * size_t(rowBytes);
            for (int x = 0; x < width;) {
                if (!BitAt(row, x)) {
                    ++x;
                    continue;
                }
                int end = x;
                while (end < width && BitAt(row, end)) ++end;
                runs.push_back({bounds.left + x, bounds.top + y, bounds.left + end, bounds.top + y + 1});
                x = end;
            }
        }
    }
    pixman_region32_fini(&region->region);
    pixman_region32_init_rects(&region->region, runs.data(), int(runs.size()));
    return noErr;
}
