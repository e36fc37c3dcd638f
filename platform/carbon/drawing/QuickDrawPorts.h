// The records behind QuickDraw's opaque types, shared by the carbon files that
// draw with Cairo (offscreen worlds, theme text, appearance, the Dock tile).
#pragma once

#include "carbon/drawing/QuickDraw.h"

#include <cairo.h>
#include <pixman.h>

#include <vector>

struct MacRegion {
    pixman_region32_t region;
};

struct OpaquePixMap {
    OpaqueGrafPtr* port;
};

struct OpaqueGDevice {
    short depth;
};

struct OpaqueGrafPtr {
    // Kept first-class so that CopyBits can find the port from its bitmap.
    BitMap bits;
    OpaquePixMap pixMap;
    cairo_surface_t* surface = nullptr;
    // Port bounds: the coordinates of the surface's top-left pixel.
    Rect portBounds;
    // The surface's pixels to each of the port's, across and down: above 1
    // for a window on a desktop that asks for larger text, so that its text
    // and lines are drawn afresh at the screen's resolution rather than
    // magnified. The surface's device scale says the same to Cairo.
    double scale = 1;
    short depth = 32;
    GDHandle device = nullptr;
    GWorldFlags state = 0;
    RGBColor fore = {0, 0, 0};
    RGBColor back = {0xFFFF, 0xFFFF, 0xFFFF};
    PenState pen;
    // What EraseRect paints: set bits in the fore colour, clear bits in the
    // back colour; all clear (white) is the back colour alone.
    Pattern bkPat = {{0, 0, 0, 0, 0, 0, 0, 0}};
    // The text state: family number, size in points (0: the family's
    // standard size), face bits and transfer mode.
    short textFont = 0;
    short textSize = 0;
    Style textFace = 0;
    short textMode = 1;
    // How far SetOrigin has moved the coordinates since the port was made or
    // last resized, for the conversions between local and global points.
    Point originShift = {0, 0};
    MacRegion clip;
    MacRegion vis;
    bool offscreen = false;
    // A 1-bit world's pixels as its bitmap gives them out.
    std::vector<UInt8> oneBit;
    // Counts the times the pixels may have changed, so that a display shows
    // a window again only after drawing reached it.
    UInt32 changes = 0;
};

namespace quickdraw {

// The current port; the screen's port until another is set.
CGrafPtr CurrentPort();
// A Cairo context on the port's pixels in port coordinates, clipped to the
// port's clip and visible regions. The caller destroys it.
cairo_t* BeginCairo(CGrafPtr port);
// After drawing directly into the surface.
void PixelsChanged(CGrafPtr port);
// For a 1-bit world: every pixel black or white by nearness, and its bitmap
// (bits.baseAddr, rowBytes) packed from them.
void KeepOneBit(CGrafPtr port);
// The port whose bitmap this is, or null for a bitmap in memory.
CGrafPtr PortOfBitMap(const BitMap* bits);
void SetSourceColor(cairo_t* cr, const RGBColor& color);
// Makes a port of its own pixels (not a world): the Dock tile's port.
CGrafPtr NewPort(const Rect& bounds);
void DisposePort(CGrafPtr port);
// A window's backing store: 32-bit ARGB pixels, white, its top-left at 0,0,
// with the surface pixels to each of its own that SetWindowScale last gave.
CGrafPtr NewWindowPort(const Rect& bounds);
// The scale of the window ports made from now on; 1 until set.
void SetWindowScale(double scale);
// An edge in surface coordinates (the port's pixels from the surface's
// top-left) as the surface's pixel edge that Cairo fills up to there.
int SurfaceEdge(CGrafPtr port, int edge);
// Clips cr to a region, each of the surface's pixels wholly in or out.
void ClipToRegion(cairo_t* cr, const pixman_region32_t* region);
// A region in surface coordinates made the surface's own pixels.
void ToSurfacePixels(CGrafPtr port, pixman_region32_t* region);
// A copy of the surface's pixels of a rectangle in port coordinates, with
// the port's scale: the caller destroys it.
cairo_surface_t* CopyOfPixels(CGrafPtr port, const Rect& r, cairo_format_t format);
// Keeps the pixels that still fit; the rest is white.
bool ResizeWindowPort(CGrafPtr port, short width, short height);
// The pixels to draw into: counted as a change.
cairo_surface_t* PortSurface(CGrafPtr port);
// How often the port's pixels may have changed since it was made.
UInt32 PortChanges(CGrafPtr port);
// What QDError answers next.
void SetError(OSErr error);
// The path of cr (port coordinates, built without antialiasing) filled with
// the port's pen pattern in its pen mode; consumes the path.
void FillWithPen(cairo_t* cr, CGrafPtr port);
// A rectangle path with corners curved by ovals of the given size.
void AddRoundRect(cairo_t* cr, const Rect& r, double ovalWidth, double ovalHeight);
void AddOval(cairo_t* cr, const Rect& r);

} // namespace quickdraw
