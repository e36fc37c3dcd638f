// Where a movie stands: its first, current and end time in units of its
// time scale, and the 90 kHz ticks of one of its frames.
#pragma once

#include "base/MacTypes.h"

struct MovieTimeInfo {
    SInt64 start = 0;
    SInt64 current = 0;
    SInt64 end = 0;
    SInt64 timeScale = 0;
    long frameDuration = 0;
};
