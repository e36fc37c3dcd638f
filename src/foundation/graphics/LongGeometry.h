// Points and rectangles in 32-bit coordinates, for views whose contents do
// not fit QuickDraw's 16-bit space, and their conversions at the edges: a
// conversion to QuickDraw pins each coordinate to -32768..32767.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/graphics/LongPt.h"
#include "src/foundation/graphics/LongRect.h"

void QDToLongPt(Point qdPt, LongPt* longPt);
void LongToQDPt(const LongPt* longPt, Point* qdPt);
void SetLongPt(LongPt* pt, long h, long v);
Boolean EqualLongPt(const LongPt* a, const LongPt* b);

void QDToLongRect(const Rect* qdRect, LongRect* longRect);
void LongToQDRect(const LongRect* longRect, Rect* qdRect);
void SetLongRect(LongRect* r, long left, long top, long right, long bottom);
void OffsetLongRect(LongRect* r, long dh, long dv);
// Left and right move inward by dh, top and bottom by dv.
void InsetLongRect(LongRect* r, long dh, long dv);
// dst takes the larger top and left and the smaller bottom and right, even
// when that is empty; true when it is not empty.
Boolean SectLongRect(const LongRect* a, const LongRect* b, LongRect* dst);
// Left and top edges inside, right and bottom outside.
Boolean PtInLongRect(const LongPt* pt, const LongRect* r);
Boolean EqualLongRect(const LongRect* a, const LongRect* b);
// True unless top < bottom and left < right.
Boolean EmptyLongRect(const LongRect* r);
// Moves the point into the rectangle, right and bottom edges included.
void PinInRect(const LongRect* r, LongPt* pt);
