// Absolute time of the thread library: signed nanoseconds since 1970. Every
// wait of the library takes one of these as its deadline.
#pragma once

#include "base/MacTypes.h"

#include <compare>
#include <sys/time.h>
#include <time.h>

class LXTimeStamp {
public:
    // As a deadline: do not wait at all, only look.
    static const LXTimeStamp sNever;
    // As a deadline: wait without time-out.
    static const LXTimeStamp sForever;

    constexpr LXTimeStamp() = default;
    constexpr explicit LXTimeStamp(SInt64 nanos) : fNanos(nanos) {}

    // Sets the stamp from the wall clock (microsecond resolution).
    void Now();
    static LXTimeStamp CurrentTime();
    // A stamp the given number of milliseconds from now.
    static LXTimeStamp FromNowMilliseconds(SInt64 milliseconds);

    void MakeTimespec(timespec* spec) const;

    constexpr SInt64 Nanos() const { return fNanos; }
    constexpr bool IsNever() const { return fNanos == sNeverNanos; }
    constexpr bool IsForever() const { return fNanos == sForeverNanos; }
    // True when this stamp, as a deadline, lies before the present.
    bool HasPassed() const;

    constexpr bool operator==(const LXTimeStamp&) const = default;
    constexpr auto operator<=>(const LXTimeStamp&) const = default;

private:
    static constexpr SInt64 sNeverNanos = SInt64(-0x7FFFFFFFFFFFFFFFLL - 1);
    static constexpr SInt64 sForeverNanos = SInt64(0x7FFFFFFFFFFFFFFFLL);

    SInt64 fNanos = 0;
};
