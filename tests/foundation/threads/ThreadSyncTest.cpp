// The library's mutex, semaphore and error mutex.
#include "ThreadTestSupport.h"

#include "src/foundation/threads/LXErrorMutex.h"
#include "src/foundation/threads/LXMutex.h"
#include "src/foundation/threads/LXSemaphore.h"
#include "src/foundation/threads/StXMutex.h"

#include <atomic>
#include <thread>

namespace {

using namespace threadtest;

using ThreadSync = ThreadFixture;

TEST_F(ThreadSync, AMutexIsRecursiveAndHeldUntilTheLastUnlock) {
    LXMutex mutex;
    ASSERT_TRUE(mutex.Lock(LXTimeStamp::sNever));
    // A second lock by the owner succeeds at once and adds a level, so two unlocks are needed
    // before another thread can get in.
    ASSERT_TRUE(mutex.Lock(LXTimeStamp::sNever));
    std::atomic<int> stage{0};
    std::atomic<bool> gotItAtOnce{true}, gotItLate{false};
    SInt32 id = StartThread([&] {
        // sNever means try without waiting; it fails because the main thread still holds both
        // levels.
        gotItAtOnce = mutex.Lock(LXTimeStamp::sNever);
        stage = 1;
        gotItLate = mutex.Lock(LXTimeStamp::sForever);
        mutex.Unlock();
    });
    ASSERT_TRUE(WaitUntil([&] { return stage == 1; }));
    EXPECT_FALSE(gotItAtOnce);
    mutex.Unlock();
    // Gives the waiting thread ten chances to take the mutex wrongly after the first unlock.
    for (int i = 0; i < 10; ++i)
        LXThreadYield();
    EXPECT_FALSE(Ended(id)); // one level is still held
    mutex.Unlock();
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_TRUE(gotItLate);
}

TEST_F(ThreadSync, AMutexLockTimesOutAtItsDeadline) {
    LXMutex mutex;
    std::atomic<bool> held{false}, release{false};
    SInt32 id = StartThread([&] {
        StXMutex hold(mutex);
        held = hold.IsHeld();
        // Keeps the mutex held until release is set; hold then gives it back as the body ends.
        while (!release)
            LXThreadSleep(1);
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    EXPECT_FALSE(mutex.Lock(LXTimeStamp::FromNowMilliseconds(20)));
    // A deadline one millisecond in the past counts as already reached, so the call fails without
    // waiting.
    EXPECT_FALSE(mutex.Lock(LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() - 1000000)));
    mutex.Unlock(); // not the owner: changes nothing
    EXPECT_FALSE(mutex.Lock(LXTimeStamp::sNever));
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // The thread has ended and its scope has unlocked the mutex, so even a try without waiting
    // succeeds.
    EXPECT_TRUE(mutex.Lock(LXTimeStamp::sNever));
    mutex.Unlock();
}

// While a task-level thread waits for the mutex it does not hold the turn, so
// the main thread (also at task level) runs and releases it.
TEST_F(ThreadSync, AWaitForAMutexGivesUpTheTurn) {
    LXMutex mutex;
    mutex.Lock();
    std::atomic<bool> got{false};
    SInt32 id = StartThread(
        [&] {
            got = mutex.Lock();
            mutex.Unlock();
        },
        LXThread::Group::kTaskLevel);
    LXThread* thread = LXThread::FindThreadByID(id);
    // WaitUntil yields, which lets the task-level thread run as far as its Lock. The state proves
    // that it is blocked there before the mutex is released.
    ASSERT_TRUE(WaitUntil([&] { return thread->GetState() == LXThread::kWaitingOnCondition; }));
    mutex.Unlock();
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_TRUE(got);
}

TEST_F(ThreadSync, ASemaphoreCountsSignals) {
    LXSemaphore semaphore;
    EXPECT_EQ(semaphore.Wait(LXTimeStamp::sNever), 28021);
    EXPECT_EQ(semaphore.Wait(LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() - 1)), 28021);
    EXPECT_EQ(semaphore.Wait(LXTimeStamp::FromNowMilliseconds(5)), LXSemaphore::kTimeoutErr);
    // Nobody is waiting, so both signals are kept: the next two waits succeed at once and the
    // third runs out.
    semaphore.Signal();
    semaphore.Signal();
    EXPECT_EQ(semaphore.Wait(LXTimeStamp::sNever), noErr);
    EXPECT_EQ(semaphore.Wait(LXTimeStamp::sNever), noErr);
    EXPECT_EQ(semaphore.Wait(LXTimeStamp::sNever), 28021);
}

TEST_F(ThreadSync, ASemaphoreWakesItsWaiters) {
    LXSemaphore semaphore;
    std::atomic<int> passed{0};
    auto waiter = [&] {
        if (semaphore.Wait(LXTimeStamp::sForever) == noErr) ++passed;
    };
    SInt32 a = StartThread(waiter);
    // The three waiters are a free-level thread, a task-level one and a std::thread from outside
    // the library.
    SInt32 b = StartThread(waiter, LXThread::Group::kTaskLevel);
    std::thread outsider(waiter);
    // Signals may come before a waiter has begun to wait. As they are counted, three signals let
    // three waiters through in either order.
    for (int i = 0; i < 3; ++i)
        semaphore.Signal();
    ASSERT_TRUE(WaitUntil([&] { return Ended(a) && Ended(b) && passed == 3; }));
    outsider.join();
}

TEST_F(ThreadSync, TheFirstErrorStaysUnlessItIsNamed) {
    struct Step {
        SInt32 error, expected, after;
    };
    LXErrorMutex errors;
    // Each step gives the new error, the error it expects to replace and the result. From 0, 5 is
    // stored; 7 expecting 0 leaves 5; 7 expecting 5 replaces it; 0 expecting 3 leaves 7; 0
    // expecting 7 clears it; then 9 expecting 0 is stored.
    for (Step step :
         {Step{5, 0, 5}, Step{7, 0, 5}, Step{7, 5, 7}, Step{0, 3, 7}, Step{0, 7, 0}, Step{9, 0, 9}}) {
        EXPECT_EQ(errors.DoSetError(step.error, step.expected), step.after);
        EXPECT_EQ(errors.GetError(), step.after);
    }
}

} // namespace
