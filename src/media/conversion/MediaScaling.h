// Nearest-neighbour scaling of picture planes, rows and areas, into 8-bit or
// 16-bit samples, and the black borders of a letterboxed plane.
#pragma once

#include "base/MacTypes.h"

void ScaleBlock8(const UInt8* source, UInt8* destination, long sourceCount, long count);
void ScaleBlock16(const UInt8* source, UInt16* destination, long sourceCount, long count);
void ScaleArea8(const UInt8* source, UInt8* destination, long sourceWidth, long sourceHeight, long width,
                long height);
void ScaleArea16(const UInt8* source, UInt16* destination, long sourceWidth, long sourceHeight, long width,
                 long height);
// Fills the lines above and below the centred active lines; -50 for a
// sample size other than 1 or 2.
void ClearBorderLines(void* plane, long width, long activeLines, long lines, UInt8 fill, long bytesPerSample);
