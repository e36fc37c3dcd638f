// Small icons ('SICN': 16 × 16 pixels of one bit, 32 bytes an icon, a list of
// them in one resource) drawn into the current port, and black-and-white
// icons ('ICON': 32 × 32 pixels of one bit, 128 bytes) with the mask of
// their shape.
#pragma once

#include "carbon/drawing/QuickDraw.h"

using IconAlignmentType = SInt16;
using IconTransformType = SInt16;

enum : IconAlignmentType {
    kAlignNone = 0,
};

enum : IconTransformType {
    kTransformNone = 0,
};

// Draws the first icon of theSICN at the rectangle's top-left, unscaled: set
// pixels in the fore colour, clear ones left as they were. paramErr for a
// handle shorter than one icon, or an alignment or transform other than none.
OSErr PlotSICNHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                     Handle theSICN);

// The 'ICON' resource of that id from the resource chain; null when there is
// none. The caller releases it.
Handle GetIcon(short iconID);

// The mask of a one-bit image: its set pixels and every clear pixel that the
// image's edge cannot reach through clear pixels (up, down, left, right).
// words: the width in 16-bit words; srcRow and dstRow: bytes a row.
void CalcMask(const void* srcPtr, void* dstPtr, short srcRow, short dstRow, short height, short words);
