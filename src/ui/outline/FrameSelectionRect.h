// The rubber band of a drag selection: a dotted frame drawn by inverting, so
// drawing the same rectangle twice leaves the pixels as they were.
#pragma once

#include "carbon/drawing/QuickDraw.h"

// In the current port's coordinates; the pen is left as it was.
void FrameSelectionRect(const Rect& rect);
