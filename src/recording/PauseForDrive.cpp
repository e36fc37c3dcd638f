/*
 * Waits on whichever clock is current, and really sleeps only when that is the system's.
 */
#include "src/recording/PauseForDrive.h"

#include "base/Clock.h"
#include "src/foundation/threads/LXThread.h"

void PauseForDrive(int milliseconds) {
    Clock& clock = CurrentClock();
    if (&clock == &SystemClock()) {
        LXThreadSleep(milliseconds);
        return;
    }
    // Widening before multiplying keeps 3000, which gives 3000000000, from overflowing a 32-bit
    // int.
    clock.Sleep(std::int64_t(milliseconds) * 1000000);
    LXThreadYield();
}
