/*
 * Wraps a port's own Cairo surface in a Core Graphics context, so drawing needs no image in
 * between; ending flushes and releases the context before the port is told that its pixels
 * changed.
 */
#include "carbon/hiview/QDCGContext.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDrawPorts.h"
#include "carbon/hiview/CGRecords.h"

OSStatus QDBeginCGContext(CGrafPtr inPort, CGContextRef* outContext) {
    if (!outContext) return paramErr;
    *outContext = nullptr;
    cairo_surface_t* surface = inPort ? quickdraw::PortSurface(inPort) : nullptr;
    if (!surface) return paramErr;
    cairo_t* cr = cairo_create(surface);
    Rect bounds;
    GetPortBounds(inPort, &bounds);
    // Turns y upward: y becomes height - y, so in a port 200 high 0 lands at 200 and 200 at 0.
    cairo_translate(cr, 0, bounds.bottom - bounds.top);
    cairo_scale(cr, 1, -1);
    *outContext = carbon_internal::NewCGContext(cr);
    cairo_destroy(cr);
    return noErr;
}

OSStatus QDEndCGContext(CGrafPtr inPort, CGContextRef* inoutContext) {
    if (!inPort || !inoutContext || !*inoutContext) return paramErr;
    CGContextFlush(*inoutContext);
    CGContextRelease(*inoutContext);
    *inoutContext = nullptr;
    quickdraw::PixelsChanged(inPort);
    return noErr;
}
