// Small icons ('SICN': 16 × 16 pixels of one bit, 32 bytes an icon, a list of
// them in one resource) drawn into the current port.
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
