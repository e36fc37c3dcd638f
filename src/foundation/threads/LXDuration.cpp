/*
 * Division truncates toward zero: -1500000000 nanoseconds gives -1 second and -500000
 * microseconds.
 */
#include "src/foundation/threads/LXDuration.h"

void LXDuration::MakeTimeval(timeval* value) const {
    SInt64 seconds = fNanos / 1000000000;
    value->tv_sec = time_t(seconds);
    value->tv_usec = suseconds_t((fNanos - seconds * 1000000000) / 1000);
}
