// Spins the application's animated cursor for a scope; at its end, waits
// until at least minimumTicks have passed since it began, so that a quick
// operation does not just flicker the cursor.
#pragma once

#include "base/MacTypes.h"

class StSpinCursor {
public:
    explicit StSpinCursor(unsigned long minimumTicks = 0);
    ~StSpinCursor();
    StSpinCursor(const StSpinCursor&) = delete;
    StSpinCursor& operator=(const StSpinCursor&) = delete;

private:
    unsigned long fMinimumTicks;
    UInt32 fStart;
};
