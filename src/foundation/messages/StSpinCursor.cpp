/*
 * Starts the animated cursor, if there is one, and stops it at the end of the scope after any wait
 * still due.
 */
#include "src/foundation/messages/StSpinCursor.h"

#include "base/Clock.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/system/UEvents.h"

namespace {
constexpr long kSpinDelayTicks = 80;
}

StSpinCursor::StSpinCursor(unsigned long minimumTicks) : fMinimumTicks(minimumTicks), fStart(TickCount()) {
    if (gACurs) gACurs->StartSpinning(kSpinDelayTicks);
}

StSpinCursor::~StSpinCursor() {
    if (fMinimumTicks != 0) {
        // With a minimum of 30 ticks and 12 passed, it waits 18 more.
        unsigned long passed = TickCount() - fStart;
        if (passed < fMinimumTicks) UEvents::Wait(long(fMinimumTicks - passed));
    }
    CACurs::StopSpinning();
}
