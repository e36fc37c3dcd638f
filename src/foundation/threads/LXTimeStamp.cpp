/*
 * Reads the wall clock into nanosecond stamps and splits them into the timespec that POSIX waits
 * take.
 */
#include "src/foundation/threads/LXTimeStamp.h"

const LXTimeStamp LXTimeStamp::sNever{LXTimeStamp::sNeverNanos};
const LXTimeStamp LXTimeStamp::sForever{LXTimeStamp::sForeverNanos};

void LXTimeStamp::Now() {
    timeval now{};
    gettimeofday(&now, nullptr);
    fNanos = (SInt64(now.tv_sec) * 1000000 + now.tv_usec) * 1000;
}

LXTimeStamp LXTimeStamp::CurrentTime() {
    LXTimeStamp stamp;
    stamp.Now();
    return stamp;
}

LXTimeStamp LXTimeStamp::FromNowMilliseconds(SInt64 milliseconds) {
    return LXTimeStamp(CurrentTime().fNanos + milliseconds * 1000000);
}

void LXTimeStamp::MakeTimespec(timespec* spec) const {
    spec->tv_sec = time_t(fNanos / 1000000000);
    spec->tv_nsec = long(fNanos % 1000000000);
    // Stamps before 1970 leave a negative remainder, which no POSIX wait accepts.
    if (spec->tv_nsec < 0) {
        // Borrows one second: -1 ns splits into 0 s and -1 ns, then becomes -1 s and 999999999 ns.
        spec->tv_sec -= 1;
        spec->tv_nsec += 1000000000;
    }
}

bool LXTimeStamp::HasPassed() const {
    // Strictly before: a deadline equal to the present has not passed yet.
    return *this < CurrentTime();
}
