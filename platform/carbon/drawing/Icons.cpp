/*
 * Paints one-bit icon data into the current port and works out masks for one-bit images. Painting
 * goes through BeginCairo, so the port's clip and visible regions apply, and it ends with
 * PixelsChanged, which also brings a 1-bit port's packed bits up to date. The mask is a flood fill
 * inwards from the image's border; it works on plain memory and touches no port.
 */
#include "carbon/drawing/Icons.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "resources/Resources.h"

#include <vector>

namespace {

constexpr int kIconSize = 16;
constexpr Size kIconBytes = 32;

} // namespace

OSErr PlotSICNHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                     Handle theSICN) {
    if (!theRect || !theSICN || !*theSICN || GetHandleSize(theSICN) < kIconBytes) return paramErr;
    if (align != kAlignNone || transform != kTransformNone) return paramErr;
    const auto* bits = reinterpret_cast<const UInt8*>(*theSICN);
    CGrafPtr port = quickdraw::CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    // Each set bit adds one unit square to a single path that is filled once below. Pixel x = 10,
    // y = 3 is byte 3 * 2 + 1 = 7, bit 0x20.
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            if (bits[y * 2 + x / 8] & (0x80 >> (x % 8)))
                cairo_rectangle(cr, theRect->left + x, theRect->top + y, 1, 1);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    quickdraw::SetSourceColor(cr, port->fore);
    cairo_fill(cr);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
    return noErr;
}

Handle GetIcon(short iconID) { return GetResource('ICON', iconID); }

// The flood is complete before the first byte of dstPtr is written, so source and destination may
// be the same memory. Bytes of a row beyond words * 2 are left alone.
void CalcMask(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words) {
    if (!srcPtr || !dstPtr || height <= 0 || words <= 0) return;
    const int width = words * 16;
    const auto* src = static_cast<const UInt8*>(srcPtr);
    auto* dst = static_cast<UInt8*>(dstPtr);
    auto set = [&](int h, int v) { return (src[v * srcRow + h / 8] & (0x80 >> (h % 8))) != 0; };
    // Clear pixels the edge reaches are outside; everything else is inside.
    std::vector<bool> outside(size_t(width) * height, false);
    std::vector<int> todo;
    auto reach = [&](int h, int v) {
        if (h < 0 || v < 0 || h >= width || v >= height) return;
        size_t at = size_t(v) * width + h;
        // A pixel is marked as it is pushed, so it enters the list once and the flood ends after
        // at most width * height steps.
        if (outside[at] || set(h, v)) return;
        outside[at] = true;
        todo.push_back(int(at));
    };
    for (int h = 0; h < width; ++h) {
        reach(h, 0);
        reach(h, height - 1);
    }
    for (int v = 0; v < height; ++v) {
        reach(0, v);
        reach(width - 1, v);
    }
    while (!todo.empty()) {
        int at = todo.back();
        todo.pop_back();
        int h = at % width, v = at / width;
        reach(h - 1, v);
        reach(h + 1, v);
        reach(h, v - 1);
        reach(h, v + 1);
    }
    for (int v = 0; v < height; ++v)
        for (int h = 0; h < width; ++h) {
            UInt8& byte = dst[v * dstRow + h / 8];
            UInt8 bit = UInt8(0x80 >> (h % 8));
            byte = outside[size_t(v) * width + h] ? UInt8(byte & ~bit) : UInt8(byte | bit);
        }
}
