/*
 * Does point and rectangle arithmetic in 32-bit coordinates and converts to and from QuickDraw's
 * 16-bit ones. Widening is exact, while narrowing pins each coordinate separately. Rectangles
 * contain their left and top edges but not their right and bottom ones.
 */
#include "src/foundation/graphics/LongGeometry.h"

#include <algorithm>

namespace {

// Pins 40000 to 32767, where a plain cast would wrap round to -25536 and land on the opposite
// side.
short PinToShort(SInt32 value) { return short(std::clamp<SInt32>(value, -32768, 32767)); }

} // namespace

void QDToLongPt(Point qdPt, LongPt* longPt) {
    longPt->v = qdPt.v;
    longPt->h = qdPt.h;
}

void LongToQDPt(const LongPt* longPt, Point* qdPt) {
    qdPt->v = PinToShort(longPt->v);
    qdPt->h = PinToShort(longPt->h);
}

void SetLongPt(LongPt* pt, long h, long v) {
    pt->h = SInt32(h);
    pt->v = SInt32(v);
}

Boolean EqualLongPt(const LongPt* a, const LongPt* b) { return a->h == b->h && a->v == b->v; }

void QDToLongRect(const Rect* qdRect, LongRect* longRect) {
    longRect->top = qdRect->top;
    longRect->left = qdRect->left;
    longRect->bottom = qdRect->bottom;
    longRect->right = qdRect->right;
}

void LongToQDRect(const LongRect* longRect, Rect* qdRect) {
    qdRect->top = PinToShort(longRect->top);
    qdRect->left = PinToShort(longRect->left);
    qdRect->bottom = PinToShort(longRect->bottom);
    qdRect->right = PinToShort(longRect->right);
}

void SetLongRect(LongRect* r, long left, long top, long right, long bottom) {
    r->left = SInt32(left);
    r->top = SInt32(top);
    r->right = SInt32(right);
    r->bottom = SInt32(bottom);
}

void OffsetLongRect(LongRect* r, long dh, long dv) {
    r->left += SInt32(dh);
    r->right += SInt32(dh);
    r->top += SInt32(dv);
    r->bottom += SInt32(dv);
}

// Negative amounts enlarge the rectangle. Too large an inset is not corrected: 0 to 10 inset by 6
// becomes 6 to 4, which EmptyLongRect reports as empty.
void InsetLongRect(LongRect* r, long dh, long dv) {
    r->left += SInt32(dh);
    r->right -= SInt32(dh);
    r->top += SInt32(dv);
    r->bottom -= SInt32(dv);
}

Boolean SectLongRect(const LongRect* a, const LongRect* b, LongRect* dst) {
    // Built in a local first, so dst may be the same rectangle as a or b. When they do not meet,
    // dst is left inverted, not zeroed: 0 to 10 and 20 to 30 give left 20, right 10 and the answer
    // false.
    LongRect result{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                    std::min(a->right, b->right)};
    *dst = result;
    return !EmptyLongRect(dst);
}

Boolean PtInLongRect(const LongPt* pt, const LongRect* r) {
    return r->left <= pt->h && pt->h < r->right && r->top <= pt->v && pt->v < r->bottom;
}

Boolean EqualLongRect(const LongRect* a, const LongRect* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

Boolean EmptyLongRect(const LongRect* r) { return !(r->top < r->bottom && r->left < r->right); }

void PinInRect(const LongRect* r, LongPt* pt) {
    // The right edge is allowed here, so a pinned point can still fail PtInLongRect: 50 pinned to
    // 0 to 10 gives 10.
    pt->h = std::max(r->left, std::min(pt->h, r->right));
    pt->v = std::max(r->top, std::min(pt->v, r->bottom));
}
