// A page's port draws through a Cairo sub-surface of the PDF surface: the
// sub-surface puts (0, 0) at the page's top-left on the paper and clips to
// the page, so QuickDraw's drawing lands on the paper where the page lies.
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/printing/PrintObjects.h"

#include <cstring>

namespace {

void SetRegionToRect(MacRegion& rgn, const Rect& r) {
    pixman_region32_fini(&rgn.region);
    pixman_region32_init_rect(&rgn.region, r.left, r.top, unsigned(r.right - r.left), unsigned(r.bottom - r.top));
}

cairo_surface_t* PageSurface(cairo_surface_t* pdf, const OpaquePMPageFormat& format, bool written) {
    double width = format.page.right - format.page.left, height = format.page.bottom - format.page.top;
    if (!written) {
        cairo_rectangle_t extents = {0, 0, width, height};
        return cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    }
    return cairo_surface_create_for_rectangle(pdf, format.page.left - format.paper.left,
                                              format.page.top - format.paper.top, width, height);
}

} // namespace

namespace printing {

CGrafPtr NewPagePort(cairo_surface_t* pdf, const OpaquePMPageFormat& format, bool written) {
    cairo_surface_t* surface = PageSurface(pdf, format, written);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    auto* port = new OpaqueGrafPtr;
    port->surface = surface;
    port->portBounds = Rect{0, 0, short(format.page.bottom - format.page.top),
                            short(format.page.right - format.page.left)};
    port->pixMap.port = port;
    // No pixels to address: the page is vectors.
    port->bits.baseAddr = nullptr;
    port->bits.rowBytes = 0;
    port->bits.bounds = port->portBounds;
    port->device = GetMainDevice();
    port->pen.pnLoc = Point{0, 0};
    port->pen.pnSize = Point{1, 1};
    port->pen.pnMode = patCopy;
    std::memset(port->pen.pnPat.pat, 0xFF, sizeof port->pen.pnPat.pat);
    pixman_region32_init(&port->clip.region);
    pixman_region32_init(&port->vis.region);
    SetRegionToRect(port->clip, Rect{-32767, -32767, 32767, 32767});
    SetRegionToRect(port->vis, port->portBounds);
    return port;
}

// A port still current when its page ends leaves the screen's port current,
// not a dangling one.
void DisposePagePort(CGrafPtr port) {
    if (quickdraw::CurrentPort() == port) SetPort(nullptr);
    cairo_surface_destroy(port->surface);
    pixman_region32_fini(&port->clip.region);
    pixman_region32_fini(&port->vis.region);
    delete port;
}

} // namespace printing
