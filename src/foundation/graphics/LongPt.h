// A point in the framework's 32-bit coordinates.
#pragma once

#include "base/MacTypes.h"

struct LongPt {
    SInt32 v;
    SInt32 h;
};
