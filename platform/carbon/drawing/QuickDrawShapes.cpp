// The pen's drawing: frames of rectangles, rounded rectangles and ovals, lines,
// scrolling, and the grey between two colours.
#include "carbon/drawing/QuickDrawPorts.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Rect's fields are 16-bit and the difference is an int, so the widest span, from -32768 to 32767,
// gives 65535 without wrapping.
int Width(const Rect& r) {
    return r.right - r.left;
}

int Height(const Rect& r) {
    return r.bottom - r.top;
}

// The pen's 8 × 8 tile. In patBic and patXor the clear bits leave the pixels
// alone, so they are transparent; patXor's set bits are white, which the
// difference operator turns into the inverse of what lies below.
cairo_surface_t* PenTile(CGrafPtr port) {
    const PenState& pen = port->pen;
    bool bic = pen.pnMode == patBic, invert = pen.pnMode == patXor;
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // Cairo asks for a flush before its pixels are written directly and for mark_dirty afterwards;
    // without the second it could go on using stale contents.
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    auto opaque = [](const RGBColor& c) {
        // Only the high byte of each 16-bit channel is kept, so 0x8C8C becomes 0x8C. Alpha is
        // full, which makes the premultiplied form that ARGB32 expects equal to the plain colour.
        return 0xFF000000u | (UInt32(c.red >> 8) << 16) | (UInt32(c.green >> 8) << 8) | UInt32(c.blue >> 8);
    };
    // In patBic the set bits paint the background colour. Modes other than patBic and patXor paint
    // both colours, fore for set bits and back for clear ones, so the tile covers everything below
    // it.
    UInt32 set = invert ? 0xFFFFFFFFu : opaque(bic ? port->back : port->fore);
    UInt32 clear = bic || invert ? 0u : opaque(port->back);
    for (int y = 0; y < 8; ++y) {
        // The stride counts bytes, so the row offset is added before the cast to 32-bit pixels.
        auto* row = reinterpret_cast<UInt32*>(data + y * stride);
        // The high bit is the leftmost pixel: a pattern row of 0xAA sets x = 0, 2, 4 and 6.
        for (int x = 0; x < 8; ++x)
            row[x] = (pen.pnPat.pat[y] & (0x80 >> x)) ? set : clear;
    }
    cairo_surface_mark_dirty(tile);
    return tile;
}

// The frame of a shape: the shape's path less the same shape inset by the pen.
template <typename AddShape> void FrameShape(const Rect& r, AddShape addShape) {
    // An empty rectangle leaves before a context is begun, so nothing is painted and no change is
    // reported.
    if (EmptyRect(&r)) return;
    CGrafPtr port = quickdraw::CurrentPort();
    cairo_t* cr = quickdraw::BeginCairo(port);
    short penWidth = port->pen.pnSize.h, penHeight = port->pen.pnSize.v;
    addShape(cr, r, 0, 0);
    // The hole is cut only if the pen leaves some inside. A rectangle 10 wide with a pen 5 wide
    // fails the test (10 < 10) and is filled solid. A pen of size zero makes both outlines equal,
    // and the even-odd rule then fills nothing.
    if (2 * penWidth < Width(r) && 2 * penHeight < Height(r)) {
        Rect inner = r;
        InsetRect(&inner, penWidth, penHeight);
        // The last two arguments say how much narrower and lower the inner shape is, so that
        // corner ovals can shrink with it: an oval 16 wide under a pen 3 wide becomes 10, its
        // radius going from 8 to 5, and the band keeps its thickness round the corner.
        addShape(cr, inner, 2 * penWidth, 2 * penHeight);
        // Both outlines run in the same direction, so the default winding rule would fill the
        // inside too.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    quickdraw::FillWithPen(cr, port);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

} // namespace

namespace quickdraw {

// Fills the path already built in cr and uses it up. Source, operator and antialiasing stay
// changed in cr; the callers here destroy it straight afterwards.
void FillWithPen(cairo_t* cr, CGrafPtr port) {
    cairo_surface_t* tile = PenTile(port);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    // The tile is anchored at the port's first pixel, not at its origin.
    cairo_matrix_t matrix;
    // A pattern's matrix leads from user space to the tile, hence the minus signs: with
    // portBounds.left at -5, x = -5 reads column 0 and x = 3 reads column 8, which repeats as
    // column 0.
    cairo_matrix_init_translate(&matrix, -port->portBounds.left, -port->portBounds.top);
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_set_source(cr, pattern);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, port->pen.pnMode == patXor ? CAIRO_OPERATOR_DIFFERENCE : CAIRO_OPERATOR_OVER);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, and the pattern one to the tile, so
    // these calls drop only the references made here.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

void AddRoundRect(cairo_t* cr, const Rect& r, double ovalWidth, double ovalHeight) {
    // An oval larger than the rectangle is cut down to it, so opposite corners meet at most in the
    // middle.
    double rx = std::min(ovalWidth, double(Width(r))) / 2, ry = std::min(ovalHeight, double(Height(r))) / 2;
    // Zero or negative ovals give square corners. FrameRoundRect relies on this for its inner
    // outline: an oval of 4 under a pen of 3 arrives as 4 - 6 = -2.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, r.left, r.top, Width(r), Height(r));
        return;
    }
    constexpr double pi = std::numbers::pi;
    // Adds a quarter of a unit circle stretched to rx by ry. Cairo joins each arc to the previous
    // point with a line, which makes the straight sides; with y pointing down, growing angles run
    // clockwise.
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + pi / 2);
        cairo_restore(cr);
    };
    // Without a new subpath the first arc would be tied by a line to the outline FrameShape added
    // before.
    cairo_new_sub_path(cr);
    corner(r.right - rx, r.top + ry, -pi / 2);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, pi / 2);
    corner(r.left + rx, r.top + ry, pi);
    cairo_close_path(cr);
}

void AddOval(cairo_t* cr, const Rect& r) {
    // With ovals as large as the rectangle the four quarter arcs meet, and no straight sides
    // remain.
    AddRoundRect(cr, r, Width(r), Height(r));
}

} // namespace quickdraw

void FrameRect(const Rect* rect) {
    FrameShape(*rect, [](cairo_t* cr, const Rect& r, int, int) {
        cairo_rectangle(cr, r.left, r.top, Width(r), Height(r));
    });
}

void FrameRoundRect(const Rect* rect, short ovalWidth, short ovalHeight) {
    FrameShape(*rect, [=](cairo_t* cr, const Rect& r, int lessWidth, int lessHeight) {
        quickdraw::AddRoundRect(cr, r, ovalWidth - lessWidth, ovalHeight - lessHeight);
    });
}

void FrameOval(const Rect* rect) {
    FrameShape(*rect, [](cairo_t* cr, const Rect& r, int, int) { quickdraw::AddOval(cr, r); });
}

void LineTo(short h, short v) {
    CGrafPtr port = quickdraw::CurrentPort();
    Point from = port->pen.pnLoc, size = port->pen.pnSize;
    // The pen moves even if its size is zero and nothing is drawn. Point takes v before h.
    port->pen.pnLoc = Point{v, h};
    if (size.h <= 0 || size.v <= 0) return;
    // The hull of the pen rectangle at both ends, walked clockwise.
    double x0 = from.h, y0 = from.v, x1 = h, y1 = v, w = size.h, ht = size.v;
    // Ordering the ends from left to right leaves two cases, falling and rising. A line from (10,
    // 0) to (0, 5) becomes (0, 5) to (10, 0) and takes the rising branch.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    cairo_t* cr = quickdraw::BeginCairo(port);
    // The pen hangs to the right of and below its location, so a 1 × 1 pen going from h = 0 to 10
    // covers 11 pixels. With both ends equal the hexagon shrinks to the pen's rectangle.
    if (y1 >= y0) {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x0 + w, y0);
        cairo_line_to(cr, x1 + w, y1);
        cairo_line_to(cr, x1 + w, y1 + ht);
        cairo_line_to(cr, x1, y1 + ht);
        cairo_line_to(cr, x0, y0 + ht);
    } else {
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_line_to(cr, x1 + w, y1);
        cairo_line_to(cr, x1 + w, y1 + ht);
        cairo_line_to(cr, x0 + w, y0 + ht);
        cairo_line_to(cr, x0, y0 + ht);
    }
    cairo_close_path(cr);
    quickdraw::FillWithPen(cr, port);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
}

void Line(short dh, short dv) {
    Point at = quickdraw::CurrentPort()->pen.pnLoc;
    LineTo(short(at.h + dh), short(at.v + dv));
}

void ScrollRect(const Rect* rect, short dh, short dv, RgnHandle updateRgn) {
    CGrafPtr port = quickdraw::CurrentPort();
    RgnHandle visible = NewRgn(), moved = NewRgn();
    RectRgn(visible, rect);
    SectRgn(visible, &port->clip, visible);
    SectRgn(visible, &port->vis, visible);
    // The moved region holds the pixels whose old and new places are both visible. Scrolling a
    // rectangle from 0 to 100 by dh = 10 copies into 10 to 100 and exposes 0 to 10.
    CopyRgn(visible, moved);
    OffsetRgn(moved, dh, dv);
    SectRgn(moved, visible, moved);

    // Source and destination overlap, so the pixels are read from a copy; reading the surface
    // while painting it could pick up pixels already moved.
    cairo_surface_t* before =
        quickdraw::CopyOfPixels(port, port->portBounds, cairo_image_surface_get_format(port->surface));

    ++port->changes;
    // This context comes straight from the surface, so the port's origin and the clip are put in
    // place by hand.
    cairo_t* cr = cairo_create(port->surface);
    cairo_translate(cr, -port->portBounds.left, -port->portBounds.top);
    quickdraw::ClipToRegion(cr, &moved->region);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, before, port->portBounds.left + dh, port->portBounds.top + dv);
    // Whole pixels of the surface, so that scrolling again and again never
    // smears what it moves.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(before);

    // From here on, visible holds the exposed part only. It goes to updateRgn, if one is given,
    // and is then painted in the background colour.
    DiffRgn(visible, moved, visible);
    if (updateRgn) CopyRgn(visible, updateRgn);
    cr = quickdraw::BeginCairo(port);
    int count = 0;
    // The boxes belong to the region, so they must be used before visible is disposed of.
    const pixman_box32_t* boxes = pixman_region32_rectangles(&visible->region, &count);
    for (int i = 0; i < count; ++i)
        cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    quickdraw::SetSourceColor(cr, port->back);
    cairo_fill(cr);
    cairo_destroy(cr);
    quickdraw::PixelsChanged(port);
    DisposeRgn(moved);
    DisposeRgn(visible);
}

// Puts the midpoint into foreGround, or returns false and leaves it alone if the midpoint looks
// like either colour. Between 0x0000 and 0x0100 it is 0x0080, whose high byte equals that of the
// first, so there is no grey to give.
Boolean GetGray(GDHandle, const RGBColor* backGround, RGBColor* foreGround) {
    auto mid = [](UInt16 a, UInt16 b) { return UInt16((UInt32(a) + UInt32(b)) / 2); };
    RGBColor grey = {mid(backGround->red, foreGround->red), mid(backGround->green, foreGround->green),
                     mid(backGround->blue, foreGround->blue)};
    // Told apart on the screen only by what its 8 bits a channel keep.
    auto distinct = [](const RGBColor& a, const RGBColor& b) {
        return (a.red >> 8) != (b.red >> 8) || (a.green >> 8) != (b.green >> 8) ||
               (a.blue >> 8) != (b.blue >> 8);
    };
    if (!distinct(grey, *backGround) || !distinct(grey, *foreGround)) return false;
    *foreGround = grey;
    return true;
}
