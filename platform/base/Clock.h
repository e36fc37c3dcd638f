// Time as the original platform counts it (ticks of 1/60 s since start-up,
// microseconds, seconds since 1904), all read through one clock seam so that
// tests can run a virtual clock that advances only when told.
#pragma once

#include "base/MacTypes.h"

#include <cstdint>

class Clock {
public:
    virtual ~Clock() = default;
    // Nanoseconds on a monotonic scale; only differences matter.
    virtual std::int64_t MonotonicNanos() = 0;
    // Nanoseconds since 1970-01-01 UTC.
    virtual std::int64_t WallNanos() = 0;
    // Blocks the caller for the given time (or, on a virtual clock, advances it).
    virtual void Sleep(std::int64_t nanos) = 0;
};

// The real clock: CLOCK_MONOTONIC and CLOCK_REALTIME.
Clock& SystemClock();

// The clock every time function reads. Tests install their own and put the
// system clock back with SetCurrentClock(nullptr).
Clock& CurrentClock();
void SetCurrentClock(Clock* clock);

// A clock that only moves when advanced; sleeping advances it at once.
class VirtualClock : public Clock {
public:
    explicit VirtualClock(std::int64_t startWallNanos = 0) : fWall(startWallNanos) {}
    std::int64_t MonotonicNanos() override;
    std::int64_t WallNanos() override;
    void Sleep(std::int64_t nanos) override { Advance(nanos); }
    void Advance(std::int64_t nanos);

private:
    std::int64_t fMonotonic = 0;
    std::int64_t fWall;
};

UInt32 TickCount();
void Delay(unsigned long numTicks, unsigned long* finalTicks);
void Microseconds(UInt64* microTickCount);
UInt64 MicrosecondsNow();
// Seconds since 1904-01-01 local time, as the original platform keeps dates.
void GetDateTime(unsigned long* secs);
// Seconds between 1904-01-01 and 1970-01-01.
constexpr std::int64_t kMacEpochOffset = 2082844800LL;
