// One small icon of a 'SICN' list drawn at a point of the current port.
#pragma once

#include "carbon/drawing/QuickDraw.h"

// Icons are numbered from 1; a missing resource or an index past the list's
// end draws nothing.
void DrawSICN(short id, short index, Point where);
