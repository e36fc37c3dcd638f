// A signed span of time in nanoseconds, as the thread library adds it to its
// time stamps.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <sys/time.h>

class LXDuration {
public:
    constexpr LXDuration() = default;
    constexpr explicit LXDuration(SInt64 nanos) : fNanos(nanos) {}
    static constexpr LXDuration Milliseconds(SInt64 ms) { return LXDuration(ms * 1000000); }

    // Whole seconds and the truncated microseconds of the rest.
    void MakeTimeval(timeval* value) const;
    constexpr SInt64 Nanos() const { return fNanos; }

private:
    SInt64 fNanos = 0;
};

inline LXTimeStamp operator+(const LXTimeStamp& stamp, const LXDuration& duration) {
    return LXTimeStamp(stamp.Nanos() + duration.Nanos());
}
