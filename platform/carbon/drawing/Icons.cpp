#include "carbon/drawing/Icons.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/drawing/QuickDrawPorts.h"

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
