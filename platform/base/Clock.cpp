#include "base/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

std::int64_t ReadClock(clockid_t id) {
    timespec ts{};
    clock_gettime(id, &ts);
    return std::int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class PosixClock : public Clock {
public:
    PosixClock() : fStart(ReadClock(CLOCK_MONOTONIC)) {}
    std::int64_t MonotonicNanos() override { return ReadClock(CLOCK_MONOTONIC) - fStart; }
    std::int64_t WallNanos() override { return ReadClock(CLOCK_REALTIME); }
    void Sleep(std::int64_t nanos) override {
        if (nanos <= 0)
            return;
        timespec ts{time_t(nanos / 1000000000LL), long(nanos % 1000000000LL)};
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

private:
    std::int64_t fStart;
};

std::atomic<Clock*> sCurrent{nullptr};
std::mutex sVirtualLock;

std::int64_t LocalOffsetSeconds(std::int64_t unixSeconds) {
    time_t t = time_t(unixSeconds);
    tm local{};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

} // namespace

Clock& SystemClock() {
    static PosixClock clock;
    return clock;
}

Clock& CurrentClock() {
    Clock* c = sCurrent.load(std::memory_order_acquire);
    return c ? *c : SystemClock();
}

void SetCurrentClock(Clock* clock) { sCurrent.store(clock, std::memory_order_release); }

std::int64_t VirtualClock::MonotonicNanos() {
    std::lock_guard<std::mutex> lock(sVirtualLock);
    return fMonotonic;
}

std::int64_t VirtualClock::WallNanos() {
    std::lock_guard<std::mutex> lock(sVirtualLock);
    return fWall;
}

void VirtualClock::Advance(std::int64_t nanos) {
    std::lock_guard<std::mutex> lock(sVirtualLock);
    fMonotonic += nanos;
    fWall += nanos;
}

UInt32 TickCount() { return UInt32(CurrentClock().MonotonicNanos() * 60 / 1000000000LL); }

void Delay(unsigned long numTicks, unsigned long* finalTicks) {
    // Waits until the tick count has moved on by numTicks: a tick is a third
    // of 50 ms, so sleeping numTicks / 60 s could end a hair before it.
    Clock& clock = CurrentClock();
    std::int64_t target = std::int64_t(TickCount()) + std::int64_t(numTicks);
    std::int64_t due = (target * 1000000000LL + 59) / 60;
    clock.Sleep(due - clock.MonotonicNanos());
    if (finalTicks)
        *finalTicks = TickCount();
}

UInt64 MicrosecondsNow() { return UInt64(CurrentClock().MonotonicNanos() / 1000); }

void Microseconds(UInt64* microTickCount) { *microTickCount = MicrosecondsNow(); }

void GetDateTime(unsigned long* secs) {
    std::int64_t unixSeconds = CurrentClock().WallNanos() / 1000000000LL;
    *secs = (unsigned long)UInt32(unixSeconds + LocalOffsetSeconds(unixSeconds) + kMacEpochOffset);
}
