// Core Graphics contexts over Cairo.
#include "carbon/hiview/CGRecords.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets Cairo's source just before drawing, because Cairo has one source for fills and strokes
// while the context keeps two colours. The context's alpha multiplies the colour's own: 0.5 and
// 0.5 paint at 0.25.
void UseFill(CGContextRef c) {
    const auto& k = c->colours;
    cairo_set_source_rgba(c->cr, k.fill[0], k.fill[1], k.fill[2], k.fill[3] * k.alpha);
}

void UseStroke(CGContextRef c) {
    const auto& k = c->colours;
    cairo_set_source_rgba(c->cr, k.stroke[0], k.stroke[1], k.stroke[2], k.stroke[3] * k.alpha);
}

// Standardizing turns a negative size into the same area with a positive one: x 10 with width -4
// becomes x 6 with width 4. Rectangles thus all wind the same way, and overlapping ones stay
// filled under the winding rule.
void AddRect(cairo_t* cr, CGRect r) {
    r = CGRectStandardize(r);
    cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

// Adds a unit circle stretched to the rectangle. Cairo transforms points as they are added, so the
// restore drops the stretch but keeps the shape, and a later stroke has an even line width.
void AddEllipse(cairo_t* cr, CGRect r) {
    r = CGRectStandardize(r);
    // A scale of zero would put the Cairo context into an error state.
    if (r.size.width <= 0 || r.size.height <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, CGRectGetMidX(r), CGRectGetMidY(r));
    cairo_scale(cr, r.size.width / 2, r.size.height / 2);
    // Without a new subpath, a line would join the current point to the start of the arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

} // namespace

namespace carbon_internal {

// The context takes a reference of its own; the caller still has to drop the one it holds.
CGContextRef NewCGContext(cairo_t* cr) {
    auto* c = new CGContext;
    c->cr = cairo_reference(cr);
    return c;
}

// The caller owns the returned reference and must end it with cairo_destroy.
cairo_t* ReferenceCairo(void* context) { return cairo_reference(static_cast<CGContextRef>(context)->cr); }

} // namespace carbon_internal

// The pixels are Cairo's ARGB32 whatever colour space and bitmap info are passed: 32 bits each,
// premultiplied, in native byte order. A buffer from the caller is used in place and must outlive
// the context.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, CGColorSpaceRef, CGBitmapInfo) {
    if (width == 0 || height == 0 || bitsPerComponent != 8) return nullptr;
    int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width));
    if (bytesPerRow == 0) bytesPerRow = size_t(stride);
    // A width of 10 needs 40 bytes a row: 0 becomes 40, 48 is accepted as padding, 36 is too short
    // and 42 is not a whole number of pixels.
    if (bytesPerRow < size_t(stride) || bytesPerRow % 4 != 0) return nullptr;
    unsigned char* own = nullptr;
    // Zeroed, so the new bitmap starts out transparent.
    if (!data) data = own = new unsigned char[bytesPerRow * height]();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data),
                                                                   CAIRO_FORMAT_ARGB32, int(width), int(height),
                                                                   int(bytesPerRow));
    cairo_t* cr = cairo_create(surface);
    CGContextRef c = carbon_internal::NewCGContext(cr);
    cairo_destroy(cr);
    // The reference from the surface's creation passes to the context, and CGContextRelease drops
    // it.
    c->bitmap = surface;
    c->ownPixels = own;
    return c;
}

void* CGBitmapContextGetData(CGContextRef context) {
    if (!context || !context->bitmap) return nullptr;
    // Cairo may hold drawing back, so it is flushed before the caller reads the memory directly.
    cairo_surface_flush(context->bitmap);
    return cairo_image_surface_get_data(context->bitmap);
}

size_t CGBitmapContextGetWidth(CGContextRef context) {
    return context && context->bitmap ? size_t(cairo_image_surface_get_width(context->bitmap)) : 0;
}

size_t CGBitmapContextGetHeight(CGContextRef context) {
    return context && context->bitmap ? size_t(cairo_image_surface_get_height(context->bitmap)) : 0;
}

size_t CGBitmapContextGetBytesPerRow(CGContextRef context) {
    return context && context->bitmap ? size_t(cairo_image_surface_get_stride(context->bitmap)) : 0;
}

// Copies the pixels to a separate surface, so later drawing in the context doesn't change the
// image.
CGImageRef CGBitmapContextCreateImage(CGContextRef context) {
    if (!context || !context->bitmap) return nullptr;
    cairo_surface_flush(context->bitmap);
    int width = cairo_image_surface_get_width(context->bitmap);
    int height = cairo_image_surface_get_height(context->bitmap);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, context->bitmap, 0, 0);
    // Replaces the copy's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    CGImageRef image = carbon_internal::NewCGImage(copy);
    cairo_surface_destroy(copy);
    return image;
}

struct CGColorSpace {};

// One static object serves every caller, so CGColorSpaceRelease has nothing to free.
CGColorSpaceRef CGColorSpaceCreateDeviceRGB() {
    static CGColorSpace rgb;
    return &rgb;
}

void CGColorSpaceRelease(CGColorSpaceRef) {}

CGContextRef CGContextRetain(CGContextRef context) {
    if (context) context->retainCount++;
    return context;
}

// The last release frees everything. The Cairo context and surface go before the pixels, because
// the surface points into them without owning them. ownPixels is null when the caller supplied the
// buffer, and the delete then does nothing.
void CGContextRelease(CGContextRef context) {
    if (!context || --context->retainCount > 0) return;
    cairo_destroy(context->cr);
    if (context->bitmap) cairo_surface_destroy(context->bitmap);
    delete[] context->ownPixels;
    delete context;
}

void CGContextFlush(CGContextRef context) {
    if (context) cairo_surface_flush(cairo_get_target(context->cr));
}

void CGContextSynchronize(CGContextRef context) { CGContextFlush(context); }

// Cairo's own state covers the matrix, clip and line settings but not the two colours and alpha,
// so those go on a second stack. Both must be pushed and popped together.
void CGContextSaveGState(CGContextRef context) {
    if (!context) return;
    cairo_save(context->cr);
    context->saved.push_back(context->colours);
}

void CGContextRestoreGState(CGContextRef context) {
    // A restore without a save is ignored, since cairo_restore would put the Cairo context into an
    // error state.
    if (!context || context->saved.empty()) return;
    // Cairo keeps the path across a restore; the platform's path is not part
    // of the state either.
    cairo_restore(context->cr);
    context->colours = context->saved.back();
    context->saved.pop_back();
}

// Only records the colour; UseFill hands it to Cairo at the next fill.
void CGContextSetRGBFillColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (!context) return;
    double* f = context->colours.fill;
    f[0] = red, f[1] = green, f[2] = blue, f[3] = alpha;
}

void CGContextSetRGBStrokeColor(CGContextRef context, CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha) {
    if (!context) return;
    double* s = context->colours.stroke;
    s[0] = red, s[1] = green, s[2] = blue, s[3] = alpha;
}

void CGContextSetGrayFillColor(CGContextRef context, CGFloat gray, CGFloat alpha) {
    CGContextSetRGBFillColor(context, gray, gray, gray, alpha);
}

void CGContextSetGrayStrokeColor(CGContextRef context, CGFloat gray, CGFloat alpha) {
    CGContextSetRGBStrokeColor(context, gray, gray, gray, alpha);
}

// Replaces the earlier alpha rather than multiplying it, and applies to fills and strokes alike.
void CGContextSetAlpha(CGContextRef context, CGFloat alpha) {
    if (context) context->colours.alpha = alpha;
}

void CGContextSetLineWidth(CGContextRef context, CGFloat width) {
    if (context) cairo_set_line_width(context->cr, width);
}

void CGContextSetLineCap(CGContextRef context, CGLineCap cap) {
    if (!context) return;
    cairo_set_line_cap(context->cr, cap == kCGLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                    : cap == kCGLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                              : CAIRO_LINE_CAP_BUTT);
}

void CGContextSetLineJoin(CGContextRef context, CGLineJoin join) {
    if (!context) return;
    cairo_set_line_join(context->cr, join == kCGLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                     : join == kCGLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
}

void CGContextSetLineDash(CGContextRef context, CGFloat phase, const CGFloat lengths[], size_t count) {
    if (!context) return;
    // A null array or a count of 0 leaves this empty, which Cairo takes as a solid line.
    std::vector<double> dashes(lengths, lengths + (lengths ? count : 0));
    cairo_set_dash(context->cr, dashes.data(), int(dashes.size()), phase);
}

void CGContextSetShouldAntialias(CGContextRef context, bool shouldAntialias) {
    if (context) cairo_set_antialias(context->cr, shouldAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// Moves only what is added afterwards; points already in the path were transformed when they were
// added.
void CGContextTranslateCTM(CGContextRef context, CGFloat tx, CGFloat ty) {
    if (context) cairo_translate(context->cr, tx, ty);
}

void CGContextScaleCTM(CGContextRef context, CGFloat sx, CGFloat sy) {
    if (context) cairo_scale(context->cr, sx, sy);
}

void CGContextRotateCTM(CGContextRef context, CGFloat angle) {
    if (context) cairo_rotate(context->cr, angle);
}

// Discards any path in progress. The clip is intersected with the rectangle, so it can only shrink
// until a saved state is restored.
void CGContextClipToRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_new_path(context->cr);
    AddRect(context->cr, rect);
    cairo_clip(context->cr);
}

// Intersects the clip with the current path and uses the path up.
void CGContextClip(CGContextRef context) {
    if (!context) return;
    cairo_set_fill_rule(context->cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(context->cr);
}

void CGContextEOClip(CGContextRef context) {
    if (!context) return;
    cairo_set_fill_rule(context->cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(context->cr);
    // CGContextFillRects and the ellipse fills set no rule of their own and rely on finding the
    // winding rule here.
    cairo_set_fill_rule(context->cr, CAIRO_FILL_RULE_WINDING);
}

// The box is in user space: after a scale of 2, a clip that was 100 wide reads as 50. An empty
// clip gives CGRectNull.
CGRect CGContextGetClipBoundingBox(CGContextRef context) {
    if (!context) return CGRectNull;
    double x1, y1, x2, y2;
    cairo_clip_extents(context->cr, &x1, &y1, &x2, &y2);
    if (x2 <= x1 || y2 <= y1) return CGRectNull;
    return CGRectMake(CGFloat(x1), CGFloat(y1), CGFloat(x2 - x1), CGFloat(y2 - y1));
}

void CGContextFillRect(CGContextRef context, CGRect rect) { CGContextFillRects(context, &rect, 1); }

// All rectangles form one path that is filled once, so a half-transparent colour doesn't get
// denser where they overlap. Any path in progress is lost.
void CGContextFillRects(CGContextRef context, const CGRect rects[], size_t count) {
    if (!context || !rects) return;
    cairo_new_path(context->cr);
    for (size_t i = 0; i < count; ++i) AddRect(context->cr, rects[i]);
    UseFill(context);
    cairo_fill(context->cr);
}

// The line is centred on the edge: a width of 2 around a 10 by 10 rectangle reaches 12 by 12
// outside and leaves 8 by 8 inside.
void CGContextStrokeRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_new_path(context->cr);
    AddRect(context->cr, rect);
    UseStroke(context);
    cairo_stroke(context->cr);
}

void CGContextStrokeRectWithWidth(CGContextRef context, CGRect rect, CGFloat width) {
    if (!context) return;
    // Keeps the width to this one stroke. The colours don't change, so Cairo's own save is enough
    // and the context's stack stays as it is.
    cairo_save(context->cr);
    cairo_set_line_width(context->cr, width);
    CGContextStrokeRect(context, rect);
    cairo_restore(context->cr);
}

void CGContextClearRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_save(context->cr);
    cairo_new_path(context->cr);
    AddRect(context->cr, rect);
    // This operator makes the pixels transparent whatever the source is, so no colour is set
    // first; the restore brings the usual operator back.
    cairo_set_operator(context->cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(context->cr);
    cairo_restore(context->cr);
}

// For an empty rectangle AddEllipse adds nothing, and the fill paints nothing.
void CGContextFillEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_new_path(context->cr);
    AddEllipse(context->cr, rect);
    UseFill(context);
    cairo_fill(context->cr);
}

void CGContextStrokeEllipseInRect(CGContextRef context, CGRect rect) {
    if (!context) return;
    cairo_new_path(context->cr);
    AddEllipse(context->cr, rect);
    UseStroke(context);
    cairo_stroke(context->cr);
}

void CGContextBeginPath(CGContextRef context) {
    if (context) cairo_new_path(context->cr);
}

void CGContextMoveToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    if (context) cairo_move_to(context->cr, x, y);
}

// Without a current point Cairo treats this as a move, so the first point only starts the subpath.
void CGContextAddLineToPoint(CGContextRef context, CGFloat x, CGFloat y) {
    if (context) cairo_line_to(context->cr, x, y);
}

void CGContextAddCurveToPoint(CGContextRef context, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y, CGFloat x,
                              CGFloat y) {
    if (context) cairo_curve_to(context->cr, cp1x, cp1y, cp2x, cp2y, x, y);
}

// Cairo draws only cubic curves, so the quadratic is raised to one: each cubic control point lies
// two thirds of the way from an end to the quadratic's control point. From (0,0) to (6,0) with
// control (3,3), they are (2,2) and (4,2).
void CGContextAddQuadCurveToPoint(CGContextRef context, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y) {
    if (!context) return;
    double x0 = x, y0 = y;
    if (cairo_has_current_point(context->cr)) cairo_get_current_point(context->cr, &x0, &y0);
    cairo_curve_to(context->cr, x0 + 2.0 / 3 * (cpx - x0), y0 + 2.0 / 3 * (cpy - y0), x + 2.0 / 3 * (cpx - x),
                   y + 2.0 / 3 * (cpy - y), x, y);
}

void CGContextAddArc(CGContextRef context, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                     int clockwise) {
    if (!context) return;
    // Both count angles the same way in user space, so the flag only picks
    // the direction in which the angle runs.
    if (clockwise)
        cairo_arc_negative(context->cr, x, y, radius, startAngle, endAngle);
    else
        cairo_arc(context->cr, x, y, radius, startAngle, endAngle);
}

// Rounds the corner at (x1,y1) with an arc touching both sides. From (0,0) by corner (10,0)
// towards (10,10) with radius 2, the angle is 90 degrees and the distance 2, so a line runs to
// (8,0) and an arc around (8,2) ends at (10,2).
void CGContextAddArcToPoint(CGContextRef context, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius) {
    if (!context || !cairo_has_current_point(context->cr)) return;
    double x0, y0;
    cairo_get_current_point(context->cr, &x0, &y0);
    double ax = x0 - x1, ay = y0 - y1, bx = x2 - x1, by = y2 - y1;
    double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    double cross = ax * by - ay * bx;
    // With coinciding points, sides on one line or no radius there is no corner to round, and the
    // divisions below could fail, so a plain line to the corner is added.
    if (la == 0 || lb == 0 || radius == 0 || cross == 0) {
        cairo_line_to(context->cr, x1, y1);
        return;
    }
    // Rounding can push the cosine just past 1, where acos would give NaN.
    double angle = std::acos(std::clamp((ax * bx + ay * by) / (la * lb), -1.0, 1.0));
    // How far from the corner the arc touches each side; the sharper the corner, the farther away.
    double distance = radius / std::tan(angle / 2);
    double sx = x1 + ax / la * distance, sy = y1 + ay / la * distance;
    double ex = x1 + bx / lb * distance, ey = y1 + by / lb * distance;
    // The centre lies along the bisector, radius away from both tangents.
    double mx = ax / la + bx / lb, my = ay / la + by / lb, ml = std::hypot(mx, my);
    // Hypotenuse of the right triangle formed by corner, tangent point and centre.
    double centre = std::hypot(distance, double(radius));
    double cx = x1 + mx / ml * centre, cy = y1 + my / ml * centre;
    double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
    cairo_line_to(context->cr, sx, sy);
    // The sign tells which way the path turns, and so which direction gives the short arc between
    // the tangent points. The example above has a cross of -100 and runs from -90 up to 0 degrees.
    if (cross > 0)
        cairo_arc_negative(context->cr, cx, cy, radius, a0, a1);
    else
        cairo_arc(context->cr, cx, cy, radius, a0, a1);
}

void CGContextAddRect(CGContextRef context, CGRect rect) {
    if (context) AddRect(context->cr, rect);
}

void CGContextAddEllipseInRect(CGContextRef context, CGRect rect) {
    if (context) AddEllipse(context->cr, rect);
}

void CGContextClosePath(CGContextRef context) {
    if (context) cairo_close_path(context->cr);
}

bool CGContextIsPathEmpty(CGContextRef context) {
    if (!context) return true;
    // The copy belongs to this function and must be destroyed after the count is read.
    cairo_path_t* path = cairo_copy_path(context->cr);
    bool empty = path->num_data == 0;
    cairo_path_destroy(path);
    return empty;
}

// Uses the path up, so a caller who wants both fill and stroke must ask for them in one mode; a
// second call would find no path.
void CGContextDrawPath(CGContextRef context, CGPathDrawingMode mode) {
    if (!context) return;
    cairo_t* cr = context->cr;
    bool evenOdd = mode == kCGPathEOFill || mode == kCGPathEOFillStroke;
    bool fill = mode != kCGPathStroke, stroke = mode == kCGPathStroke || mode == kCGPathFillStroke ||
                                               mode == kCGPathEOFillStroke;
    cairo_set_fill_rule(cr, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    if (fill) {
        UseFill(context);
        // The fill keeps the path only when a stroke follows. Filling first leaves the whole line
        // visible on top.
        stroke ? cairo_fill_preserve(cr) : cairo_fill(cr);
    }
    if (stroke) {
        UseStroke(context);
        cairo_stroke(cr);
    }
    // An even-odd rule left behind would punch holes where the rectangles of a later
    // CGContextFillRects overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

void CGContextFillPath(CGContextRef context) { CGContextDrawPath(context, kCGPathFill); }

void CGContextEOFillPath(CGContextRef context) { CGContextDrawPath(context, kCGPathEOFill); }

void CGContextStrokePath(CGContextRef context) { CGContextDrawPath(context, kCGPathStroke); }

void CGContextStrokeLineSegments(CGContextRef context, const CGPoint points[], size_t count) {
    if (!context || !points) return;
    cairo_new_path(context->cr);
    // Points are taken in pairs: five points draw two segments and the last is ignored. Comparing
    // i + 1 with count also copes with a count of 0, where count - 1 would wrap around.
    for (size_t i = 0; i + 1 < count; i += 2) {
        cairo_move_to(context->cr, points[i].x, points[i].y);
        cairo_line_to(context->cr, points[i + 1].x, points[i + 1].y);
    }
    UseStroke(context);
    cairo_stroke(context->cr);
}
