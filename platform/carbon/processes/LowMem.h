// The low-memory globals that text drawing reads: the system font, the width
// measuring cache key and the highlight mode. Each is one atomic value.
#pragma once

#include "base/MacTypes.h"

short LMGetSysFontFam();
void LMSetSysFontFam(short family);
short LMGetSysFontSize();
void LMSetSysFontSize(short size);
// The extra space between words last measured; -1 makes text measuring start afresh.
Fixed LMGetLastSPExtra();
void LMSetLastSPExtra(Fixed extra);
// Bit 7 clear: the next drawing in inverse mode uses the highlight colour.
UInt8 LMGetHiliteMode();
void LMSetHiliteMode(UInt8 mode);
