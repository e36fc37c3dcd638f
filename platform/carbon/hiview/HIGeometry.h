// Points, sizes and rectangles in floating point, as the view system and
// Core Graphics pass them. Coordinates grow right and down (views are
// flipped); a rectangle's width and height are never negative once made with
// CGRectStandardize. The null rectangle (infinite origin) is what an
// intersection of disjoint rectangles gives.
#pragma once

#include "base/MacTypes.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The platform's 32-bit floats.
using CGFloat = float;

struct CGPoint {
    CGFloat x;
    CGFloat y;
};

struct CGSize {
    CGFloat width;
    CGFloat height;
};

// The size may be negative until standardised. The edge getters below standardise for themselves,
// so callers may pass either form.
struct CGRect {
    CGPoint origin;
    CGSize size;
};

using HIPoint = CGPoint;
using HISize = CGSize;
using HIRect = CGRect;

inline constexpr CGPoint CGPointZero = {0, 0};
inline constexpr CGSize CGSizeZero = {0, 0};
inline constexpr CGRect CGRectZero = {{0, 0}, {0, 0}};
// Tells "no rectangle" apart from an empty one, which still has a position.
inline constexpr CGRect CGRectNull = {{std::numeric_limits<CGFloat>::infinity(), std::numeric_limits<CGFloat>::infinity()},
                                      {0, 0}};

inline CGPoint CGPointMake(CGFloat x, CGFloat y) { return CGPoint{x, y}; }
inline CGSize CGSizeMake(CGFloat width, CGFloat height) { return CGSize{width, height}; }
inline CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat width, CGFloat height) {
    return CGRect{{x, y}, {width, height}};
}

// One infinite coordinate is enough, and the size is not looked at.
inline bool CGRectIsNull(CGRect r) { return std::isinf(r.origin.x) || std::isinf(r.origin.y); }

// Moves the origin to the minimum corner and keeps the edges: x 10 with width -4 becomes x 6 with
// width 4, still spanning 6 to 10.
inline CGRect CGRectStandardize(CGRect r) {
    if (CGRectIsNull(r)) return r;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

inline CGFloat CGRectGetMinX(CGRect r) { return CGRectStandardize(r).origin.x; }
inline CGFloat CGRectGetMinY(CGRect r) { return CGRectStandardize(r).origin.y; }
inline CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
inline CGFloat CGRectGetMaxX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r); }
inline CGFloat CGRectGetMaxY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r); }
inline CGFloat CGRectGetMidX(CGRect r) { return CGRectGetMinX(r) + CGRectGetWidth(r) / 2; }
inline CGFloat CGRectGetMidY(CGRect r) { return CGRectGetMinY(r) + CGRectGetHeight(r) / 2; }

// A negative width or height does not count as empty, only zero does. Null counts as empty too.
inline bool CGRectIsEmpty(CGRect r) { return CGRectIsNull(r) || r.size.width == 0 || r.size.height == 0; }

inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a.x == b.x && a.y == b.y; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a.width == b.width && a.height == b.height; }
inline bool CGRectEqualToRect(CGRect a, CGRect b) {
    // Null rectangles are equal to each other whatever their sizes or finite coordinates hold.
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
    a = CGRectStandardize(a);
    b = CGRectStandardize(b);
    return CGPointEqualToPoint(a.origin, b.origin) && CGSizeEqualToSize(a.size, b.size);
}

inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    return r;
}

// Negative insets grow the rectangle; one inset past its middle makes it null.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(r)) return r;
    r = CGRectStandardize(r);
    r.origin.x += dx;
    r.origin.y += dy;
    // Doubled because both edges move. {0, 0, 10, 10} inset by 5 is the empty {5, 5, 0, 0}, while
    // 6 gives a width of -2 and so null.
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    return r.size.width < 0 || r.size.height < 0 ? CGRectNull : r;
}

// Rectangles that only touch do not intersect: the result is null.
inline CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    CGFloat left = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat top = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat right = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat bottom = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // A gap between the two in either direction.
    if (right < left || bottom < top) return CGRectNull;
    // Spans 0 to 10 and 10 to 20 only touch and give null. An empty input keeps its place instead:
    // {5, 5, 0, 0} with {0, 0, 10, 10} gives {5, 5, 0, 0}.
    if ((right == left || bottom == top) && !(CGRectIsEmpty(a) || CGRectIsEmpty(b))) return CGRectNull;
    return CGRectMake(left, top, right - left, bottom - top);
}

// An empty rectangle intersects nothing, even when it lies inside the other.
inline bool CGRectIntersectsRect(CGRect a, CGRect b) { return !CGRectIsEmpty(CGRectIntersection(a, b)); }

// Null adds nothing, but an empty rectangle still stretches the result: {0, 0, 2, 2} with {10, 10,
// 0, 0} gives {0, 0, 10, 10}.
inline CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    CGFloat left = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat top = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat right = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat bottom = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return CGRectMake(left, top, right - left, bottom - top);
}

// The minimum edges are inside, the maximum edges outside.
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    if (CGRectIsEmpty(r)) return false;
    // With the maximum edges left out, a point on the border shared by two adjoining rectangles
    // belongs to just one of them.
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) && p.y < CGRectGetMaxY(r);
}

// The inner one is contained when it does not enlarge the union. Shared edges are allowed, a null
// inner is contained in anything, and a null outer contains only null.
inline bool CGRectContainsRect(CGRect outer, CGRect inner) {
    return CGRectEqualToRect(CGRectUnion(outer, inner), CGRectStandardize(outer));
}

// The smallest rectangle of whole numbers that holds r.
inline CGRect CGRectIntegral(CGRect r) {
    if (CGRectIsNull(r)) return r;
    // Rounds the edges, not the size: x 0.5 with width 1 spans 0.5 to 1.5, which becomes 0 to 2, a
    // width of 2.
    CGFloat left = std::floor(CGRectGetMinX(r)), top = std::floor(CGRectGetMinY(r));
    CGFloat right = std::ceil(CGRectGetMaxX(r)), bottom = std::ceil(CGRectGetMaxY(r));
    return CGRectMake(left, top, right - left, bottom - top);
}
