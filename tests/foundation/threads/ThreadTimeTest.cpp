// Time stamps, the POSIX layer and the low wrappers: usable without the
// library being set up.
#include "base/Clock.h"
#include "src/foundation/threads/LXDuration.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXLowRecursiveMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/foundation/threads/UXThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>

namespace {

// Checks time stamps, durations, the clock bases and the low mutex, condition and thread wrappers
// against real clocks and threads. Deadlines are absolute stamps in nanoseconds since 1970, and
// the smallest and largest 64-bit values stand for never and forever. The timing checks leave a
// tolerance, because the clock moves on between two readings. The threaded cases join their thread
// before the locks it uses go out of scope.
TEST(ThreadTime, NeverAndForeverAreTheExtremes) {
    EXPECT_EQ(LXTimeStamp::sNever.Nanos(), std::numeric_limits<SInt64>::min());
    EXPECT_EQ(LXTimeStamp::sForever.Nanos(), std::numeric_limits<SInt64>::max());
    EXPECT_TRUE(LXTimeStamp::sNever.HasPassed());
    EXPECT_FALSE(LXTimeStamp::sForever.HasPassed());
}

TEST(ThreadTime, NowCountsNanosecondsSince1970InWholeMicroseconds) {
    timeval before{};
    gettimeofday(&before, nullptr);
    LXTimeStamp now = LXTimeStamp::CurrentTime();
    EXPECT_EQ(now.Nanos() % 1000, 0);
    // The first reading was taken earlier, so the stamp's seconds cannot be smaller; the five
    // seconds above it are slack for a slow machine.
    EXPECT_GE(now.Nanos() / 1000000000, SInt64(before.tv_sec));
    EXPECT_LE(now.Nanos() / 1000000000, SInt64(before.tv_sec) + 5);
}

TEST(ThreadTime, Conversions) {
    timespec spec{};
    LXTimeStamp(5 * 1000000000LL + 123).MakeTimespec(&spec);
    EXPECT_EQ(spec.tv_sec, 5);
    EXPECT_EQ(spec.tv_nsec, 123);

    struct Case {
        SInt64 nanos;
        time_t seconds;
        suseconds_t micros;
    };
    // The rest below a microsecond is cut off, not rounded: 1999999999 gives 1 s and 999999 us,
    // where rounding up would give 1000000, outside the range of tv_usec.
    for (Case c : {Case{1999999999, 1, 999999}, Case{0, 0, 0}, Case{999, 0, 0}, Case{1000, 0, 1},
                   Case{3000000000LL, 3, 0}}) {
        timeval value{};
        LXDuration(c.nanos).MakeTimeval(&value);
        EXPECT_EQ(value.tv_sec, c.seconds) << c.nanos;
        EXPECT_EQ(value.tv_usec, c.micros) << c.nanos;
    }
}

TEST(ThreadTime, SleepBelowTheMinimumOrInThePastReturnsAtOnce) {
    EXPECT_EQ(UXThread::kMinimumSleepNanos, 300);
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 100; ++i) {
        // 200 ns ahead lies under the 300 ns minimum, and by the time Sleep looks it may be past
        // already; both ways it must return without waiting.
        UXThread::Sleep(LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() + 200));
        UXThread::Sleep(LXTimeStamp(0));
    }
    // A real sleep of even one tick each would take far longer than this.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST(ThreadTime, SleepWaitsForTheDeadline) {
    LXTimeStamp deadline = LXTimeStamp::FromNowMilliseconds(30);
    UXThread::Sleep(deadline);
    // select() counts whole microseconds: allow the truncated rest.
    EXPECT_GE(LXTimeStamp::CurrentTime().Nanos(), deadline.Nanos() - 1000000);
}

TEST(ThreadTime, ClockBasesAreCalibrated) {
    // Init comes before the conversions, which are checked against the wall clock.
    UXThread::Init();
    SInt64 now = LXTimeStamp::CurrentTime().Nanos();
    SInt64 fiftyMs = 50000000;
    EXPECT_NEAR(double(LXMicrosecondsTimeBase.ToStamp(SInt64(MicrosecondsNow())).Nanos()), double(now),
                double(fiftyMs));
    // A tick is about 16.7 ms, coarser than the microsecond counter, so the tolerance doubles to
    // 100 ms.
    EXPECT_NEAR(double(LXTickCountTimeBase.ToStamp(TickCount()).Nanos()), double(now), double(2 * fiftyMs));
    unsigned long secs = 0;
    GetDateTime(&secs);
    // The 1904 clock counts whole seconds and can lag by nearly one, hence the two seconds
    // allowed.
    EXPECT_NEAR(double(LX1904TimeBase.ToStamp(SInt64(secs)).Nanos()), double(now), 2e9);
    EXPECT_EQ(LXCFAbsoluteTimeTimeBase.ToStamp(0).Nanos(), 978307200LL * 1000000000LL);
    // A sixtieth of a second is 16666666.67 ns, kept as a whole number with the fraction dropped.
    EXPECT_EQ(LXTickCountTimeBase.unit, 16666666);
    EXPECT_EQ(LXMicrosecondsTimeBase.FromStamp(LXMicrosecondsTimeBase.ToStamp(777)), 777);
}

TEST(ThreadLowLevel, ConditionWaitHonoursNeverAndPastDeadlines) {
    LXLowMutex mutex;
    LXLowCondition condition;
    mutex.Lock();
    // The mutex is held on entry and must be held again after each timeout, since the next Wait
    // and the final Unlock rely on it.
    EXPECT_FALSE(condition.Wait(mutex, LXTimeStamp::sNever));
    EXPECT_FALSE(condition.Wait(mutex, LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() - 1000000)));
    EXPECT_FALSE(condition.Wait(mutex, LXTimeStamp::FromNowMilliseconds(5)));
    mutex.Unlock();
}

TEST(ThreadLowLevel, ConditionWaitWakesOnSignal) {
    LXLowMutex mutex;
    LXLowCondition condition;
    bool ready = false;
    std::thread signaller([&] {
        mutex.Lock();
        ready = true;
        condition.Signal();
        mutex.Unlock();
    });
    mutex.Lock();
    bool woken = true;
    // The flag, not the wake-up, decides: if the signaller ran first, ready is already true and no
    // signal is awaited. A timeout clears woken, so a lost signal fails the test after 20 seconds
    // and does not hang it.
    while (!ready && woken)
        woken = condition.Wait(mutex, LXTimeStamp::FromNowMilliseconds(20000));
    EXPECT_TRUE(ready);
    mutex.Unlock();
    signaller.join();
}

TEST(ThreadLowLevel, ThreadRefs) {
    EXPECT_TRUE(LXLowThreadRef::None() == LXLowThreadRef::None());
    EXPECT_TRUE(LXLowThreadRef::Self() == LXLowThreadRef::Self());
    EXPECT_FALSE(LXLowThreadRef::Self() == LXLowThreadRef::None());
    LXLowThreadRef other;
    // Joining at once makes the write to other visible before it is compared.
    std::thread([&] { other = LXLowThreadRef::Self(); }).join();
    EXPECT_FALSE(other == LXLowThreadRef::Self());
}

TEST(ThreadLowLevel, RecursiveMutexKnowsItsOwner) {
    LXLowRecursiveMutex lock;
    EXPECT_EQ(lock.Count(), -50);
    // A caller that does not hold the lock gets -50 and changes nothing.
    EXPECT_EQ(lock.Unlock(), -50);
    lock.Lock();
    lock.Lock();
    EXPECT_EQ(lock.Count(), 2);
    // The main thread holds two levels meanwhile; the refused calls must leave them alone, which
    // the two successful unlocks below confirm.
    std::thread([&] {
        EXPECT_EQ(lock.Count(), -50);
        EXPECT_EQ(lock.Unlock(), -50);
        LXLowCondition condition;
        EXPECT_EQ(lock.Wait(condition, LXTimeStamp::sNever), -50);
    }).join();
    EXPECT_EQ(lock.Unlock(), noErr);
    EXPECT_EQ(lock.Unlock(), noErr);
    EXPECT_EQ(lock.Count(), -50);
}

TEST(ThreadLowLevel, RecursiveWaitReleasesEveryLevel) {
    LXLowRecursiveMutex lock;
    LXLowCondition condition;
    std::atomic<bool> entered{false};
    bool done = false;
    lock.Lock();
    lock.Lock();
    lock.Lock();
    std::thread other([&] {
        lock.Lock(); // only possible while the owner waits with all levels released
        entered = true;
        done = true;
        condition.Signal();
        lock.Unlock();
    });
    // done is a plain bool, read and written under the lock. Wait gives up three levels and takes
    // three back, so the count is 3 again afterwards.
    while (!done)
        ASSERT_EQ(lock.Wait(condition, LXTimeStamp::FromNowMilliseconds(20000)), noErr);
    EXPECT_TRUE(entered);
    EXPECT_EQ(lock.Count(), 3);
    EXPECT_EQ(lock.ReleaseAll(), 3);
    EXPECT_EQ(lock.Count(), -50);
    other.join();
    // The depth comes from the argument, not from the three levels released before.
    lock.Reacquire(2);
    EXPECT_EQ(lock.Count(), 2);
    lock.ReleaseAll();
}

} // namespace
