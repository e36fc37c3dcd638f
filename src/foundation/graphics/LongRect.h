// A rectangle in the framework's 32-bit coordinates.
#pragma once

#include "base/MacTypes.h"

struct LongRect {
    SInt32 top;
    SInt32 left;
    SInt32 bottom;
    SInt32 right;
};
