// The built-in decomposition table of HFS Plus names (see the .cpp for its
// form). Read by the decomposition and composition of UUnicodeComposition.
#pragma once

#include "base/MacTypes.h"

extern const UInt16 decompositionTbl[];
