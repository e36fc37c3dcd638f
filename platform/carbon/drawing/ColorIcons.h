// Colour icons ('cicn'): a pixel map of 1, 2, 4 or 8 bits a pixel with its
// colour table, the mask of its shape and a one-bit image, as the resource
// lays them out (big-endian). GetCIcon reads the resource into a handle of
// the program's own form, bounds-checked; PlotCIconHandle draws it.
#pragma once

#include "carbon/drawing/Icons.h"

struct CIconRecord;
using CIconHandle = CIconRecord*;

enum : IconTransformType {
    kTransformSelected = 0x4000,
};

// Null when there is no 'cicn' of that id or it is malformed.
CIconHandle GetCIcon(SInt16 iconID);
void DisposeCIcon(CIconHandle theIcon);
// The icon's pixels inside its mask, at the rectangle's top-left, unscaled;
// selected, darkened as a selected icon is. paramErr for an alignment other
// than none or another transform.
OSErr PlotCIconHandle(const Rect* theRect, IconAlignmentType align, IconTransformType transform,
                      CIconHandle theCIcon);
// Its size in pixels.
Rect CIconBounds(CIconHandle theIcon);
