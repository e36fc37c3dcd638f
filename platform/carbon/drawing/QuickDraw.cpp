/*
 * Keeps ports as Cairo image surfaces with a clip region, a visible region, colours and a pen, and
 * draws on them in port coordinates. MakePort registers a port and FreePort takes it out again;
 * the current port, the current device and the last error are globals that the calls share. A
 * drawing call gets its context from BeginCairo, which shifts the origin and sets both clips, then
 * draws, destroys the context and ends with PixelsChanged. Bitmaps are matched to ports by the
 * address of the port's own record, not by their contents.
 */
#include "carbon/drawing/QuickDrawPorts.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

constexpr short kDirectDepth = 32;
// QuickDraw's wide-open clip.
constexpr Rect kWideOpen = {-32767, -32767, 32767, 32767};

OpaqueGDevice gMainDevice = {kDirectDepth};
OSErr gQDError = noErr;
// The live ports, which PortOfBits searches; a port must leave the set before it is deleted.
std::set<CGrafPtr> gPorts;
CGrafPtr gScreenPort = nullptr;
// Null means not chosen yet, or that the current port was freed; CurrentPort then falls back to
// the screen port.
CGrafPtr gCurrent = nullptr;
GDHandle gCurrentDevice = &gMainDevice;
double gWindowScale = 1;

// The region must already be initialised, because its old storage is released first. A rectangle
// with right before left, or bottom before top, gives an empty region.
void SetRegionToRect(MacRegion& rgn, const Rect& r) {
    pixman_region32_fini(&rgn.region);
    int width = std::max(0, r.right - r.left);
    int height = std::max(0, r.bottom - r.top);
    pixman_region32_init_rect(&rgn.region, r.left, r.top, unsigned(width), unsigned(height));
}

int Width(const Rect& r) {
    return r.right - r.left;
}

int Height(const Rect& r) {
    return r.bottom - r.top;
}

// Must run again whenever the surface, the depth or the bounds change, since the record holds a
// bare address into the pixels. A 1-bit port's record points at its packed bits instead, which
// KeepOneBit makes.
void FillBitMap(CGrafPtr port) {
    port->bits.bounds = port->portBounds;
    if (port->depth == 1) {
        quickdraw::KeepOneBit(port);
        return;
    }
    port->bits.baseAddr = reinterpret_cast<Ptr>(cairo_image_surface_get_data(port->surface));
    // The two high bits of rowBytes are flags, which leaves 14 for the count: a stride of 20000 is
    // recorded as 16383. GetPixRowBytes gives a 32-bit port's full stride.
    port->bits.rowBytes = short(std::min(cairo_image_surface_get_stride(port->surface), 0x3FFF));
}

bool KeptDepth(short depth) {
    return depth == kDirectDepth || depth == 1;
}

void NormalPen(PenState& pen) {
    pen.pnLoc = Point{0, 0};
    pen.pnSize = Point{1, 1};
    pen.pnMode = 8; // patCopy
    std::memset(pen.pnPat.pat, 0xFF, sizeof pen.pnPat.pat);
}

// The surface's pixels that cover a length of the port's from its edge:
// those whose centres lie within, as Cairo fills them.
int SurfaceLength(int length, double scale) {
    // Pixel k has its centre at k + 0.5, so those inside number ceil(length * scale - 0.5). At
    // scale 1.5 a length of 3 gives ceil(4.0) = 4 pixels and a length of 5 gives ceil(7.0) = 7; a
    // length of 0 gives none.
    return int(std::ceil(length * scale - 0.5));
}

// A surface of a port's pixels, null when they cannot be had.
cairo_surface_t* ScaledSurface(cairo_format_t format, int width, int height, double scale) {
    cairo_surface_t* surface =
        cairo_image_surface_create(format, SurfaceLength(width, scale), SurfaceLength(height, scale));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // With the device scale set, drawing code goes on using the port's units, and Cairo multiplies
    // them.
    if (scale != 1) cairo_surface_set_device_scale(surface, scale, scale);
    return surface;
}

// A port whose surface covers bounds; null when the pixels cannot be had.
CGrafPtr MakePort(const Rect& bounds, cairo_format_t format = CAIRO_FORMAT_RGB24, double scale = 1) {
    cairo_surface_t* surface = ScaledSurface(format, Width(bounds), Height(bounds), scale);
    if (!surface) return nullptr;
    auto* port = new OpaqueGrafPtr;
    port->surface = surface;
    port->portBounds = bounds;
    port->scale = scale;
    port->pixMap.port = port;
    // SetRegionToRect releases what a region held, so both regions need a valid empty state first.
    pixman_region32_init(&port->clip.region);
    pixman_region32_init(&port->vis.region);
    SetRegionToRect(port->clip, kWideOpen);
    SetRegionToRect(port->vis, bounds);
    port->device = &gMainDevice;
    FillBitMap(port);
    NormalPen(port->pen);
    gPorts.insert(port);
    return port;
}

// Accepts null. A freed current port is forgotten, so that the next CurrentPort call does not
// return a dangling pointer.
void FreePort(CGrafPtr port) {
    if (!port) return;
    gPorts.erase(port);
    cairo_surface_destroy(port->surface);
    pixman_region32_fini(&port->clip.region);
    pixman_region32_fini(&port->vis.region);
    if (gCurrent == port) gCurrent = nullptr;
    delete port;
}

// Made on first use with the screen's bounds and then kept; the public DisposePort and
// DisposeGWorld leave it alone.
CGrafPtr ScreenPort() {
    if (!gScreenPort) {
        BitMap screen;
        GetQDGlobalsScreenBits(&screen);
        gScreenPort = MakePort(screen.bounds);
    }
    return gScreenPort;
}

// Compares addresses, so a BitMap copied by value is not recognised as its port; CopyBits then
// takes it for one-bit memory.
CGrafPtr PortOfBits(const BitMap* bits) {
    for (CGrafPtr port : gPorts)
        if (&port->bits == bits) return port;
    return nullptr;
}

// On a surface of a scale between whole steps a clip's edges fall within
// the surface's pixels: it takes the pixels whose centres lie inside, as the
// pen paints, rather than a part of the edge pixels that a later drawing
// would blend with what an earlier one left.
void ClipWhole(cairo_t* cr) {
    cairo_antialias_t was = cairo_get_antialias(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_clip(cr);
    cairo_set_antialias(cr, was);
}

// cairo_clip narrows the clip already in force, so calls in a row intersect. An empty region adds
// no rectangles, and clipping to an empty path shuts out all drawing.
void ClipTo(cairo_t* cr, const pixman_region32_t* region) {
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(region), &count);
    for (int i = 0; i < count; ++i)
        cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    ClipWhole(cr);
}

// Sets no clip. The shift puts the port's top-left on the surface's first pixel: with a left edge
// of 100, h = 100 is drawn in column 0.
cairo_t* CairoOnPixels(CGrafPtr port) {
    ++port->changes;
    cairo_t* cr = cairo_create(port->surface);
    cairo_translate(cr, -port->portBounds.left, -port->portBounds.top);
    return cr;
}

// The surface's pixel under the centre of the port's pixel x, y (surface
// coordinates); null outside the surface.
const UInt32* PixelAt(CGrafPtr port, int x, int y) {
    // At scale 1.5, x = 1 reads column floor(2.25) = 2. Negative positions are tested on x and y
    // before the result is used.
    int column = int(std::floor((x + 0.5) * port->scale)), row = int(std::floor((y + 0.5) * port->scale));
    if (x < 0 || y < 0 || column >= cairo_image_surface_get_width(port->surface) ||
        row >= cairo_image_surface_get_height(port->surface))
        return nullptr;
    const unsigned char* data = cairo_image_surface_get_data(port->surface);
    int stride = cairo_image_surface_get_stride(port->surface);
    return reinterpret_cast<const UInt32*>(data + size_t(row) * size_t(stride)) + column;
}

// Takes the high byte of each component: 0xB5B5, 0xD5D5, 0xFFFF becomes 0xB5D5FF. Two colours that
// differ in the low bytes alone therefore count as equal.
UInt32 Pixel(const RGBColor& c) {
    return (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
}

// The source rectangle of a port as a surface of its own, so that copies
// within one port read pixels from before the copy. With a key colour its
// pixels become transparent.
cairo_surface_t* CopyOfRect(CGrafPtr port, const Rect& r, const RGBColor* key) {
    cairo_surface_t* copy = quickdraw::CopyOfPixels(port, r, key ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
    if (key && cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS) {
        UInt32 keyPixel = Pixel(*key);
        unsigned char* data = cairo_image_surface_get_data(copy);
        int stride = cairo_image_surface_get_stride(copy);
        int width = cairo_image_surface_get_width(copy), height = cairo_image_surface_get_height(copy);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<UInt32*>(data + size_t(y) * size_t(stride));
            // The top byte is left out of the comparison. A match becomes 0, which is fully
            // transparent in premultiplied ARGB32; the others are made opaque.
            for (int x = 0; x < width; ++x)
                row[x] = (row[x] & 0xFFFFFF) == keyPixel ? 0 : (row[x] | 0xFF000000);
        }
        cairo_surface_mark_dirty(copy);
    }
    return copy;
}

// The picture's PNG data: its size in pixels, or false for other data.
bool PictureSize(PicHandle picture, int* width, int* height) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!picture || !*picture) return false;
    Size size = GetHandleSize(reinterpret_cast<Handle>(picture));
    const auto* bytes = reinterpret_cast<const unsigned char*>(*picture);
    // The 24 bytes cover the 8-byte signature, the first chunk's length and name, and the width
    // and height at offsets 16 and 20. Testing the size first keeps the comparisons within the
    // data.
    if (size < 24 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0)
        return false;
    UInt32 w = ReadBE32(bytes + 16), h = ReadBE32(bytes + 20);
    // Larger sizes would not fit the short fields of a Rect.
    if (w == 0 || h == 0 || w > 32767 || h > 32767) return false;
    *width = int(w);
    *height = int(h);
    return true;
}

struct PNGReader {
    const unsigned char* data;
    size_t size;
    size_t at;
};

cairo_status_t ReadPNG(void* closure, unsigned char* out, unsigned int length) {
    auto* reader = static_cast<PNGReader*>(closure);
    // at never passes size, so the subtraction cannot wrap. A request for more than is left fails
    // as a whole and ends the decoding.
    if (reader->size - reader->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, reader->data + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

namespace quickdraw {

CGrafPtr CurrentPort() {
    if (!gCurrent) gCurrent = ScreenPort();
    return gCurrent;
}

// The caller owns the context: it destroys it when the drawing is done and then calls
// PixelsChanged.
cairo_t* BeginCairo(CGrafPtr port) {
    cairo_t* cr = CairoOnPixels(port);
    ClipTo(cr, &port->clip.region);
    ClipTo(cr, &port->vis.region);
    return cr;
}

// The count goes up here as well as when the context is made, so compare PortChanges values for
// being different, not as a number of drawing calls.
void PixelsChanged(CGrafPtr port) {
    ++port->changes;
    cairo_surface_flush(port->surface);
    if (port->depth == 1) KeepOneBit(port);
}

CGrafPtr PortOfBitMap(const BitMap* bits) {
    return PortOfBits(bits);
}

void SetSourceColor(cairo_t* cr, const RGBColor& color) {
    cairo_set_source_rgb(cr, color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0);
}

CGrafPtr NewPort(const Rect& bounds) {
    return MakePort(bounds);
}

void DisposePort(CGrafPtr port) {
    FreePort(port);
}

// Window contents start white and opaque, as a freshly erased window does.
CGrafPtr NewWindowPort(const Rect& bounds) {
    CGrafPtr port = MakePort(bounds, CAIRO_FORMAT_ARGB32, gWindowScale);
    if (!port) return nullptr;
    cairo_t* cr = cairo_create(port->surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(port->surface);
    return port;
}

// The new surface is made first, so that a failure leaves the port as it was. The old pixels keep
// their place at the top-left over white, the origin returns to 0, 0, and the visible region
// becomes the whole port. The clip is not changed.
bool ResizeWindowPort(CGrafPtr port, short width, short height) {
    cairo_surface_t* surface = ScaledSurface(CAIRO_FORMAT_ARGB32, width, height, port->scale);
    if (!surface) return false;
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_surface(cr, port->surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(port->surface);
    port->surface = surface;
    ++port->changes;
    port->portBounds = Rect{0, 0, height, width};
    port->originShift = Point{0, 0};
    SetRegionToRect(port->vis, port->portBounds);
    FillBitMap(port);
    return true;
}

// Counted as a change, because the caller can draw on the surface it is given. The port still owns
// the surface.
cairo_surface_t* PortSurface(CGrafPtr port) {
    ++port->changes;
    return port->surface;
}

// Applies to window ports made afterwards; existing ones keep the scale they were made with. Zero,
// negative, infinite and NaN values become 1.
void SetWindowScale(double scale) {
    gWindowScale = std::isfinite(scale) && scale > 0 ? scale : 1;
}

int SurfaceEdge(CGrafPtr port, int edge) {
    return SurfaceLength(edge, port->scale);
}

void ClipToRegion(cairo_t* cr, const pixman_region32_t* region) {
    ClipTo(cr, region);
}

// The region must already be measured from the surface's corner, not in port coordinates. At scale
// 1.5 a box from 1 to 3 becomes 1 to 4. Boxes that shared an edge still share it, as both sides
// round the same number.
void ToSurfacePixels(CGrafPtr port, pixman_region32_t* region) {
    if (port->scale == 1) return;
    int count = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(region, &count);
    std::vector<pixman_box32_t> scaled;
    scaled.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        pixman_box32_t box = {SurfaceEdge(port, boxes[i].x1), SurfaceEdge(port, boxes[i].y1),
                              SurfaceEdge(port, boxes[i].x2), SurfaceEdge(port, boxes[i].y2)};
        // At a scale below 1 a thin box may cover no pixel centre and is dropped.
        if (box.x1 < box.x2 && box.y1 < box.y2) scaled.push_back(box);
    }
    // The boxes belong to the region, so it can be released only after they have been read.
    pixman_region32_fini(region);
    pixman_region32_init_rects(region, scaled.data(), int(scaled.size()));
}

// The caller destroys the result, which is not null: when the pixels cannot be had it is an image
// of no size, so drawing from it needs no extra test.
cairo_surface_t* CopyOfPixels(CGrafPtr port, const Rect& r, cairo_format_t format) {
    cairo_surface_t* copy = ScaledSurface(format, Width(r), Height(r), port->scale);
    if (!copy) return cairo_image_surface_create(format, 0, 0);
    cairo_surface_flush(port->surface);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Places the port's pixels so that r's corner falls on 0, 0: for a port starting at 0 and
    // r.left = 10 the source lies at -10.
    cairo_set_source_surface(cr, port->surface, port->portBounds.left - r.left, port->portBounds.top - r.top);
    // Pixel for pixel, also where the scale puts the rectangle's edge
    // between two of the surface's pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy);
    return copy;
}

UInt32 PortChanges(CGrafPtr port) {
    return port->changes;
}

void SetError(OSErr error) {
    gQDError = error;
}

} // namespace quickdraw

using quickdraw::CurrentPort;

// --- Ports and devices

CGrafPtr CreateNewPort() {
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    return MakePort(screen.bounds);
}

// Null is accepted, as FreePort returns at once for it.
void DisposePort(CGrafPtr port) {
    if (port != gScreenPort) FreePort(port);
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh) {
    if (port) *port = CurrentPort();
    if (gdh) *gdh = gCurrentDevice;
}

// A null port selects the screen port, and a null device the one belonging to the chosen port.
// SetPort, by contrast, leaves the current device as it is.
void SetGWorld(CGrafPtr port, GDHandle gdh) {
    gCurrent = port ? port : ScreenPort();
    gCurrentDevice = gdh ? gdh : gCurrent->device;
}

void GetPort(GrafPtr* port) {
    *port = CurrentPort();
}

void SetPort(GrafPtr port) {
    gCurrent = port ? port : ScreenPort();
}

Rect* GetPortBounds(CGrafPtr port, Rect* rect) {
    *rect = port->portBounds;
    return rect;
}

// Reads just the top and left of rect. Bounds of {0, 0, 50, 100} given top 10 and left 20 become
// {10, 20, 60, 120}, whatever its bottom and right say.
void SetPortBounds(CGrafPtr port, const Rect* rect) {
    // The pixels keep their size; only their coordinates move.
    const int height = Height(port->portBounds), width = Width(port->portBounds);
    port->portBounds.top = rect->top;
    port->portBounds.left = rect->left;
    port->portBounds.bottom = short(rect->top + height);
    port->portBounds.right = short(rect->left + width);
    port->bits.bounds = port->portBounds;
}

RgnHandle GetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    CopyRgn(&port->vis, visRgn);
    return visRgn;
}

void SetPortVisibleRegion(CGrafPtr port, RgnHandle visRgn) {
    CopyRgn(visRgn, &port->vis);
}

PixMapHandle GetPortPixMap(CGrafPtr port) {
    return &port->pixMap;
}

// The record is refreshed first, since drawing or a new surface may have made it stale. The
// pointer is the port's own record, which is how CopyBits recognises the port, so pass it on
// without copying the structure.
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port) {
    FillBitMap(port);
    return &port->bits;
}

Boolean IsPortColor(CGrafPtr) {
    return true;
}

GDHandle GetMainDevice() {
    return &gMainDevice;
}

GDHandle GetGDevice() {
    return gCurrentDevice;
}

GDHandle GetMaxDevice(const Rect*) {
    return &gMainDevice;
}

short GetDeviceDepth(GDHandle gdh) {
    return gdh ? gdh->depth : 0;
}

// --- Offscreen worlds

QDErr NewGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle, GDHandle device, GWorldFlags flags) {
    *world = nullptr;
    if (depth == 0) depth = GetDeviceDepth(GetMaxDevice(bounds));
    if (!KeptDepth(depth)) return gQDError = cDepthErr;
    if (Width(*bounds) <= 0 || Height(*bounds) <= 0) return gQDError = paramErr;
    CGrafPtr port = MakePort(*bounds);
    if (!port) return gQDError = memFullErr;
    port->offscreen = true;
    port->depth = depth;
    // MakePort filled the record before the depth was set, so it is filled again; for depth 1 this
    // makes the packed bits.
    FillBitMap(port);
    if (device && (flags & noNewDevice)) port->device = device;
    // Just these two flags are remembered. pixelsLocked is set later by LockPixels.
    port->state = flags & (keepLocal | pixPurge);
    *world = port;
    return gQDError = noErr;
}

void DisposeGWorld(GWorldPtr world) {
    if (world == gScreenPort) return;
    FreePort(world);
}

// The world keeps its address and its pixel map handle while the surface behind them is replaced,
// so addresses from GetPixBaseAddr must be fetched again. Success returns clipPix; an error code
// comes back widened with its sign, as a value with the high bits set, and leaves the world
// unchanged.
GWorldFlags UpdateGWorld(GWorldPtr* world, short depth, const Rect* bounds, CTabHandle, GDHandle, GWorldFlags) {
    CGrafPtr port = *world;
    // Here 0 keeps the world's present depth, unlike in NewGWorld.
    if (depth == 0) depth = port->depth;
    if (!KeptDepth(depth)) return GWorldFlags(SInt32(gQDError = cDepthErr));
    if (Width(*bounds) <= 0 || Height(*bounds) <= 0) return GWorldFlags(SInt32(gQDError = paramErr));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, Width(*bounds), Height(*bounds));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return GWorldFlags(SInt32(gQDError = memFullErr));
    }
    // The pixels that still fit stay where they were.
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // Pixels keep their coordinates, not their column: when the left edge moves from 0 to 10, the
    // pixel at h = 10 lands in column 0.
    cairo_set_source_surface(cr, port->surface, port->portBounds.left - bounds->left,
                             port->portBounds.top - bounds->top);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(port->surface);
    port->surface = surface;
    port->portBounds = *bounds;
    port->depth = depth;
    port->originShift = Point{0, 0};
    SetRegionToRect(port->vis, *bounds);
    FillBitMap(port);
    gQDError = noErr;
    return clipPix;
}

PixMapHandle GetGWorldPixMap(GWorldPtr world) {
    return &world->pixMap;
}

// A flag and nothing more: the surface's memory does not move, so locking cannot fail.
Boolean LockPixels(PixMapHandle pm) {
    pm->port->state |= pixelsLocked;
    return true;
}

void UnlockPixels(PixMapHandle pm) {
    pm->port->state &= ~GWorldFlags(pixelsLocked);
}

GWorldFlags GetPixelsState(PixMapHandle pm) {
    return pm->port->state;
}

void SetPixelsState(PixMapHandle pm, GWorldFlags state) {
    pm->port->state = state;
}

// The caller may write through the address, hence the raised change count and the flush. A 1-bit
// world answers with the packed bits that KeepOneBit builds from the surface.
Ptr GetPixBaseAddr(PixMapHandle pm) {
    ++pm->port->changes;
    cairo_surface_flush(pm->port->surface);
    if (pm->port->depth == 1) return pm->port->bits.baseAddr;
    return reinterpret_cast<Ptr>(cairo_image_surface_get_data(pm->port->surface));
}

long GetPixRowBytes(PixMapHandle pm) {
    if (pm->port->depth == 1) return pm->port->bits.rowBytes;
    return cairo_image_surface_get_stride(pm->port->surface);
}

short GetPixDepth(PixMapHandle pm) {
    return pm->port->depth;
}

Rect* GetPixBounds(PixMapHandle pm, Rect* bounds) {
    *bounds = pm->port->portBounds;
    return bounds;
}

OSErr QDError() {
    return gQDError;
}

// --- Regions

RgnHandle NewRgn() {
    auto* rgn = new MacRegion;
    pixman_region32_init(&rgn->region);
    return rgn;
}

void DisposeRgn(RgnHandle rgn) {
    if (!rgn) return;
    pixman_region32_fini(&rgn->region);
    delete rgn;
}

void SetEmptyRgn(RgnHandle rgn) {
    pixman_region32_clear(&rgn->region);
}

void RectRgn(RgnHandle rgn, const Rect* rect) {
    SetRegionToRect(*rgn, *rect);
}

void SetRectRgn(RgnHandle rgn, short left, short top, short right, short bottom) {
    Rect r = {top, left, bottom, right};
    SetRegionToRect(*rgn, r);
}

// Copies the contents, so the two regions stay independent. GetClip, SetClip and the visible
// region calls rely on this, and the caller keeps its own region to dispose of.
void CopyRgn(RgnHandle src, RgnHandle dst) {
    if (src != dst) pixman_region32_copy(&dst->region, &src->region);
}

void SectRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    pixman_region32_intersect(&dst->region, &a->region, &b->region);
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    pixman_region32_union(&dst->region, &a->region, &b->region);
}

void DiffRgn(RgnHandle a, RgnHandle b, RgnHandle dst) {
    pixman_region32_subtract(&dst->region, &a->region, &b->region);
}

void OffsetRgn(RgnHandle rgn, short dh, short dv) {
    pixman_region32_translate(&rgn->region, dh, dv);
}

Boolean EmptyRgn(RgnHandle rgn) {
    return !pixman_region32_not_empty(&rgn->region);
}

Rect* GetRegionBounds(RgnHandle rgn, Rect* bounds) {
    const pixman_box32_t* box = pixman_region32_extents(&rgn->region);
    // An empty region is answered with zeros, whatever position its extents still hold.
    if (EmptyRgn(rgn)) *bounds = Rect{0, 0, 0, 0};
    else *bounds = Rect{short(box->y1), short(box->x1), short(box->y2), short(box->x2)};
    return bounds;
}

// Boxes include their left and top edges but not their right and bottom ones: for a region from 0
// to 10, h = 9 is inside and h = 10 is not.
Boolean PtInRgn(Point pt, RgnHandle rgn) {
    return pixman_region32_contains_point(&rgn->region, pt.h, pt.v, nullptr);
}

void GetClip(RgnHandle rgn) {
    CopyRgn(&CurrentPort()->clip, rgn);
}

void SetClip(RgnHandle rgn) {
    CopyRgn(rgn, &CurrentPort()->clip);
}

void ClipRect(const Rect* rect) {
    SetRegionToRect(CurrentPort()->clip, *rect);
}

// --- Colours and pen

void RGBForeColor(const RGBColor* color) {
    CurrentPort()->fore = *color;
}

void RGBBackColor(const RGBColor* color) {
    CurrentPort()->back = *color;
}

void GetForeColor(RGBColor* color) {
    *color = CurrentPort()->fore;
}

void GetBackColor(RGBColor* color) {
    *color = CurrentPort()->back;
}

void GetPenState(PenState* state) {
    *state = CurrentPort()->pen;
}

void SetPenState(const PenState* state) {
    CurrentPort()->pen = *state;
}

void PenNormal() {
    NormalPen(CurrentPort()->pen);
}

void MoveTo(short h, short v) {
    // Point holds v before h, so the arguments change places; PenSize does the same with height
    // and width.
    CurrentPort()->pen.pnLoc = Point{v, h};
}

void GetPen(Point* pt) {
    *pt = CurrentPort()->pen.pnLoc;
}

void PenSize(short width, short height) {
    CurrentPort()->pen.pnSize = Point{height, width};
}

void PenPat(const Pattern* pat) {
    CurrentPort()->pen.pnPat = *pat;
}

void PenMode(short mode) {
    CurrentPort()->pen.pnMode = mode;
}

void BackPat(const Pattern* pat) {
    CurrentPort()->bkPat = *pat;
}

Pattern* GetPortBackPat(CGrafPtr port, Pattern* pat) {
    *pat = port->bkPat;
    return pat;
}

Pattern* GetQDGlobalsBlack(Pattern* pat) {
    *pat = Pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    return pat;
}

Pattern* GetQDGlobalsWhite(Pattern* pat) {
    *pat = Pattern{{0, 0, 0, 0, 0, 0, 0, 0}};
    return pat;
}

Pattern* GetQDGlobalsGray(Pattern* pat) {
    *pat = Pattern{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    return pat;
}

// Renames the pixels without moving them: after SetOrigin(10, 5), h = 10, v = 5 is the first
// pixel. The visible region moves along and covers the same pixels, while the clip keeps its
// numbers and so covers others. originShift adds up the moves until the port is resized.
void SetOrigin(short h, short v) {
    CGrafPtr port = CurrentPort();
    short dh = short(h - port->portBounds.left), dv = short(v - port->portBounds.top);
    OffsetRect(&port->portBounds, dh, dv);
    port->bits.bounds = port->portBounds;
    pixman_region32_translate(&port->vis.region, dh, dv);
    port->originShift = Point{short(port->originShift.v + dv), short(port->originShift.h + dh)};
}

// --- Drawing

namespace {

void FillRect(const Rect* rect, const RGBColor& color) {
    CGrafPtr port = CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    // Edges on whole pixels of the surface also between whole scales, as
    // the pen paints them, so that erased and painted areas meet cleanly.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    quickdraw::SetSourceColor(cr, color);
    cairo_rectangle(cr, rect->left, rect->top, Width(*rect), Height(*rect));
    cairo_fill(cr);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

} // namespace

void EraseRect(const Rect* rect) {
    CGrafPtr port = CurrentPort();
    static constexpr Pattern kWhite = {{0, 0, 0, 0, 0, 0, 0, 0}};
    // An all-clear background pattern shows nothing but the back colour, so a plain fill does.
    if (std::memcmp(&port->bkPat, &kWhite, sizeof kWhite) == 0) {
        FillRect(rect, port->back);
        return;
    }
    // A patterned background paints like the pen in pattern copy.
    PenState saved = port->pen;
    port->pen.pnPat = port->bkPat;
    port->pen.pnMode = 8; // patCopy
    PaintRect(rect);
    // The port's pen was borrowed for the painting; the caller must find its pattern and mode as
    // before.
    port->pen = saved;
}

void PaintRect(const Rect* rect) {
    CGrafPtr port = CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_rectangle(cr, rect->left, rect->top, Width(*rect), Height(*rect));
    quickdraw::FillWithPen(cr, port);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

namespace {

// Does no bounds check, so h, v must lie within the bitmap's bounds. With a left edge of -4, h = 5
// is column 9: byte 1 of the row, bit 0x40.
bool BitSet(const BitMap* bits, int h, int v) {
    int row = v - bits->bounds.top, column = h - bits->bounds.left;
    const auto* base = reinterpret_cast<const UInt8*>(bits->baseAddr);
    return (base[row * bits->rowBytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

// A one-bit bitmap in memory onto a port, pixel for pixel (the destination
// rectangle's size is the source's): srcCopy paints set bits in the fore
// colour and clear bits in the back colour, srcOr only the set bits, srcBic
// the set bits in the back colour, srcXor inverts the pixels under set bits.
void CopyOneBitBits(const BitMap* srcBits, CGrafPtr dst, const Rect& srcRect, const Rect& dstRect, short mode,
                    RgnHandle maskRgn) {
    Rect within;
    // Keeps BitSet inside the bitmap's memory when the source rectangle reaches beyond it; the
    // part outside paints nothing.
    if (!SectRect(&srcRect, &srcBits->bounds, &within)) return;
    // The clip and visible regions are applied when the destination is the current port; another
    // port is limited by maskRgn and its surface alone.
    cairo_t* cr = dst == CurrentPort() ? quickdraw::BeginCairo(dst) : CairoOnPixels(dst);
    if (maskRgn) ClipTo(cr, &maskRgn->region);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // Collects a unit square for each bit that equals set, then fills them together. Positions
    // count from srcRect, not from the reduced rectangle, so cutting off an edge does not shift
    // the rest.
    auto fill = [&](bool set, const RGBColor& color, cairo_operator_t op) {
        for (int v = within.top; v < within.bottom; ++v)
            for (int h = within.left; h < within.right; ++h)
                if (BitSet(srcBits, h, v) == set)
                    cairo_rectangle(cr, dstRect.left + h - srcRect.left, dstRect.top + v - srcRect.top, 1, 1);
        quickdraw::SetSourceColor(cr, color);
        cairo_set_operator(cr, op);
        cairo_fill(cr);
    };
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    switch (mode) {
    case srcCopy:
        fill(false, dst->back, CAIRO_OPERATOR_SOURCE);
        fill(true, dst->fore, CAIRO_OPERATOR_SOURCE);
        break;
    case srcOr:
        fill(true, dst->fore, CAIRO_OPERATOR_SOURCE);
        break;
    case srcBic:
        fill(true, dst->back, CAIRO_OPERATOR_SOURCE);
        break;
    // CopyBits lets through the modes from srcCopy to srcBic, which leaves srcXor here. The
    // difference from white is the complement: 0x20 becomes 0xDF.
    default:
        fill(true, white, CAIRO_OPERATOR_DIFFERENCE);
        break;
    }
    cairo_destroy(cr);
    quickdraw::PixelsChanged(dst);
}

} // namespace

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn) {
    CGrafPtr src = PortOfBits(srcBits), dst = PortOfBits(dstBits);
    // A source that is no port's record is read as one-bit memory. It needs a destination port and
    // one of the four basic modes; otherwise the next test answers paramErr.
    if (!src && srcBits && srcBits->baseAddr && dst && mode >= srcCopy && mode <= srcBic) {
        gQDError = noErr;
        CopyOneBitBits(srcBits, dst, *srcRect, *dstRect, mode, maskRgn);
        return;
    }
    if (!src || !dst || (mode != srcCopy && mode != ditherCopy && mode != transparent)) {
        gQDError = paramErr;
        return;
    }
    gQDError = noErr;
    // Empty rectangles are no error, but they must stop here, before the sizes are used as
    // divisors.
    if (Width(*srcRect) <= 0 || Height(*srcRect) <= 0 || Width(*dstRect) <= 0 || Height(*dstRect) <= 0) return;
    cairo_surface_flush(src->surface);
    CGrafPtr current = CurrentPort();
    // Copied first because source and destination may be the same port and overlap. The key colour
    // for transparent is the current port's back colour, not the source's.
    cairo_surface_t* pixels = CopyOfRect(src, *srcRect, mode == transparent ? &current->back : nullptr);

    cairo_t* cr = dst == current ? quickdraw::BeginCairo(dst) : CairoOnPixels(dst);
    if (maskRgn) ClipTo(cr, &maskRgn->region);
    cairo_rectangle(cr, dstRect->left, dstRect->top, Width(*dstRect), Height(*dstRect));
    // The clip is set in port coordinates before the scaling below, so that the paint stays within
    // the destination rectangle.
    ClipWhole(cr);
    cairo_translate(cr, dstRect->left, dstRect->top);
    // A source 10 wide drawn 20 wide gives a factor of 2; the nearest-pixel filter then repeats
    // pixels instead of mixing them.
    cairo_scale(cr, double(Width(*dstRect)) / Width(*srcRect), double(Height(*dstRect)) / Height(*srcRect));
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    // OVER lets the destination show through the pixels that the key made transparent.
    cairo_set_operator(cr, mode == transparent ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(pixels);
    quickdraw::PixelsChanged(dst);
}

// --- Pictures

PicHandle GetPicture(short pictureID) {
    return reinterpret_cast<PicHandle>(GetResource('PICT', pictureID));
}

// Answers an empty rectangle for null or for data that PictureSize does not accept.
Rect* QDGetPictureBounds(PicHandle picture, Rect* frame) {
    int width = 0, height = 0;
    *frame = Rect{0, 0, 0, 0};
    if (PictureSize(picture, &width, &height)) *frame = Rect{0, 0, short(height), short(width)};
    return frame;
}

void DrawPicture(PicHandle picture, const Rect* dstRect) {
    int width = 0, height = 0;
    if (!PictureSize(picture, &width, &height)) {
        gQDError = paramErr;
        return;
    }
    // Borrows the picture's bytes, which must stay in place until the decoding call returns; the
    // image owns its pixels after that.
    PNGReader reader = {reinterpret_cast<const unsigned char*>(*picture),
                        size_t(GetHandleSize(reinterpret_cast<Handle>(picture))), 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPNG, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        gQDError = paramErr;
        return;
    }
    gQDError = noErr;
    CGrafPtr port = CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    cairo_translate(cr, dstRect->left, dstRect->top);
    // Stretches the decoded image to fill dstRect, each direction by its own factor.
    cairo_scale(cr, double(Width(*dstRect)) / cairo_image_surface_get_width(image),
                double(Height(*dstRect)) / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
    quickdraw::PixelsChanged(port);
}

// --- Rectangles

void SetRect(Rect* r, short left, short top, short right, short bottom) {
    *r = Rect{top, left, bottom, right};
}

void OffsetRect(Rect* r, short dh, short dv) {
    r->left = short(r->left + dh);
    r->right = short(r->right + dh);
    r->top = short(r->top + dv);
    r->bottom = short(r->bottom + dv);
}

// A rectangle that shrinks to nothing becomes all zeros: 10 wide inset by 5 on each side is
// already empty. Negative amounts make it grow.
void InsetRect(Rect* r, short dh, short dv) {
    Rect inset = {short(r->top + dv), short(r->left + dh), short(r->bottom - dv), short(r->right - dh)};
    *r = EmptyRect(&inset) ? Rect{0, 0, 0, 0} : inset;
}

// Rectangles that merely touch do not intersect. The result is worked out before it is stored, so
// dst may be a or b.
Boolean SectRect(const Rect* a, const Rect* b, Rect* dst) {
    Rect r = {std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
              std::min(a->right, b->right)};
    if (EmptyRect(&r)) {
        *dst = Rect{0, 0, 0, 0};
        return false;
    }
    *dst = r;
    return true;
}

Boolean EmptyRect(const Rect* r) {
    return r->right <= r->left || r->bottom <= r->top;
}

RGBColor GetPortPixel(CGrafPtr port, short h, short v) {
    int x = h - port->portBounds.left, y = v - port->portBounds.top;
    // Positions past the right or bottom edge are answered as black here, and negative ones by
    // PixelAt's null.
    if (x >= Width(port->portBounds) || y >= Height(port->portBounds)) return RGBColor{0, 0, 0};
    cairo_surface_flush(port->surface);
    const UInt32* at = PixelAt(port, x, y);
    if (!at) return RGBColor{0, 0, 0};
    UInt32 p = *at;
    // Multiplying by 257 repeats the byte in both halves, so 0xB5 becomes 0xB5B5 and 0xFF becomes
    // 0xFFFF; Pixel turns the result back into the same value.
    return RGBColor{UInt16(((p >> 16) & 0xFF) * 257), UInt16(((p >> 8) & 0xFF) * 257), UInt16((p & 0xFF) * 257)};
}
