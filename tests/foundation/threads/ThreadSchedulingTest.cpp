// Suspension, groups and turns, the group stack and the critical-lock
// convention of the operations that yield.
#include "ThreadTestSupport.h"

#include "src/foundation/threads/StXCritical.h"
#include "src/foundation/threads/StXFreeLevel.h"
#include "src/foundation/threads/StXTaskLevel.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace threadtest;

using ThreadScheduling = ThreadFixture;

TEST_F(ThreadScheduling, ANewThreadWaitsUntilResumed) {
    std::atomic<bool> ran{false};
    auto* runner = new LambdaRunner([&] { ran = true; });
    LXThread* thread = runner->GetThread();
    // Taken before the resume, because Ended looks a thread up by ID and so needs no pointer to a
    // thread that may be gone by then.
    SInt32 id = thread->GetID();
    ASSERT_TRUE(WaitUntil([&] { return thread->GetState() == LXThread::kSuspended; }));
    // Twenty yields give the thread ample chance to run its body if the suspension did not hold
    // it.
    for (int i = 0; i < 20; ++i)
        LXThreadYield();
    EXPECT_FALSE(ran);
    EXPECT_EQ(thread->GetGroup(), LXThread::Group::kFreeLevel);
    runner->Resume();
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_TRUE(ran);
}

TEST_F(ThreadScheduling, ResumeAndSleepRefuseTheWrongThread) {
    std::atomic<OSStatus> ownResume{0};
    // Made inside the critical lock, the thread cannot take its first yield yet.
    LXThread::EnterCritical();
    // The body resumes the very thread it runs on, which is refused with kMisuseErr; only another
    // thread may wake one.
    auto* runner = new LambdaRunner([&] { ownResume = LXThread::GetCurrentThread()->Resume(); });
    EXPECT_EQ(runner->GetThread()->GetState(), LXThread::kNew);
    // The main thread asks a different thread to sleep. The call is refused at once, so the
    // endless deadline does not block the test.
    EXPECT_EQ(runner->GetThread()->Sleep(LXTimeStamp::sForever), -619);
    LXThread::ExitCritical();
    SInt32 id = runner->GetThread()->GetID();
    runner->Resume();
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(ownResume, LXThread::kMisuseErr);
}

TEST_F(ThreadScheduling, SuspendAndResumeAnotherThread) {
    std::atomic<int> laps{0};
    std::atomic<bool> stop{false};
    SInt32 id = StartThread([&] {
        // The loop ends only on stop, so the thread pointer looked up below stays good until the
        // test sets it.
        while (!stop) {
            ++laps;
            LXThreadYield();
        }
    });
    LXThread* thread = LXThread::FindThreadByID(id);
    ASSERT_TRUE(WaitUntil([&] { return laps > 0; }));
    thread->Suspend();
    // laps may be read only once the state is kSuspended; before that the thread could still add a
    // lap and spoil the comparison.
    ASSERT_TRUE(WaitUntil([&] { return thread->GetState() == LXThread::kSuspended; }));
    int frozen = laps;
    for (int i = 0; i < 20; ++i)
        LXThreadYield();
    EXPECT_EQ(laps, frozen);
    // Set before the resume, so that the thread sees it when its yield returns and leaves the
    // loop.
    stop = true;
    thread->Resume();
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
}

TEST_F(ThreadScheduling, ASleepEndsAtItsDeadlineOrAtARequest) {
    std::atomic<int> phase{0};
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        self->Sleep(LXTimeStamp::FromNowMilliseconds(5));
        phase = 1;
        // This sleep has no deadline, so the thread gets to phase 2 only through the Resume below.
        self->Sleep(LXTimeStamp::sForever);
        phase = 2;
    });
    ASSERT_TRUE(WaitUntil([&] { return phase == 1; }));
    LXThread* thread = LXThread::FindThreadByID(id);
    // phase becomes 1 just before the second sleep begins. Waiting for kSleeping as well makes
    // sure the Resume meets the sleep it is meant to end.
    ASSERT_TRUE(WaitUntil([&] { return thread->GetState() == LXThread::kSleeping; }));
    thread->Resume();
    EXPECT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(phase, 2);
}

// Two threads at task level never run at the same time: the log, which only
// the holder of the turn touches, shows each stretch between two yields
// belonging to one thread. (Under ThreadSanitizer an overlap is also a race.)
TEST_F(ThreadScheduling, TheTaskLevelAdmitsOneThreadAtATime) {
    constexpr int kLaps = 200;
    std::vector<int> log;
    // These are plain variables on purpose of the check: the turn alone keeps the two threads
    // apart, and the main thread reads them after both have ended.
    int inside = 0;
    int started = 0;
    bool overlapped = false;
    auto body = [&](int me) {
        return [&, me] {
            ++started;
            // The first thread in yields until the second has arrived. Otherwise one could finish
            // all its laps before the other started, and no overlap or handover would be tested.
            while (started < 2)
                LXThreadYield();
            for (int lap = 0; lap < kLaps; ++lap) {
                // inside is 0 between stretches, so another value here means that the other thread
                // is in the middle of its own.
                overlapped |= inside != 0;
                inside = me;
                for (int step = 0; step < 20; ++step) {
                    log.push_back(me);
                    overlapped |= inside != me;
                }
                inside = 0;
                LXThreadYield();
            }
        };
    };
    SInt32 a = StartThread(body(1), LXThread::Group::kTaskLevel);
    SInt32 b = StartThread(body(2), LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return Ended(a) && Ended(b); }));
    EXPECT_FALSE(overlapped);
    // Two threads, 200 laps and 20 steps make 8000 entries; a lost push_back would show here.
    ASSERT_EQ(log.size(), size_t(2 * kLaps * 20));
    for (size_t stretch = 0; stretch < log.size(); stretch += 20)
        for (size_t i = stretch; i < stretch + 20; ++i)
            ASSERT_EQ(log[i], log[stretch]) << "a turn changed hands without a yield at " << i;
    // Each yield hands the turn on to the other, waiting thread.
    size_t changes = 0;
    // Compares the first entry of each block of 20 with that of the block before. The 400
    // stretches give 399 comparisons: strict alternation counts 399 changes, one thread running
    // wholly after the other counts 1, and the test asks for more than 100.
    for (size_t stretch = 20; stretch < log.size(); stretch += 20)
        changes += log[stretch] != log[stretch - 20];
    EXPECT_GT(changes, size_t(kLaps / 2));
}

// A yield hands the turn to the thread it prefers, ahead of those that have
// waited longer; without a preference the longest waiting goes first.
TEST_F(ThreadScheduling, AYieldHandsTheTurnToThePreferredThread) {
    for (bool prefer : {false, true}) {
        std::vector<int> order;
        SInt32 a = StartThread([&] { order.push_back(1); }, LXThread::Group::kTaskLevel);
        LXThread* first = LXThread::FindThreadByID(a);
        // The first thread must be queued before the second is started, or the waiting order would
        // be left to chance. SpinUntil is needed because WaitUntil yields the main thread, which
        // would hand over the turn too early.
        ASSERT_TRUE(SpinUntil([&] { return first->GetState() == LXThread::kWaitingForTurn; }));
        SInt32 b = StartThread([&] { order.push_back(2); }, LXThread::Group::kTaskLevel);
        LXThread* second = LXThread::FindThreadByID(b);
        ASSERT_TRUE(SpinUntil([&] { return second->GetState() == LXThread::kWaitingForTurn; }));
        // Both threads are queued by now, so this one yield decides who goes first: with no
        // preference the order is 1, 2, and with second preferred it is 2, 1.
        Main()->DoYield(prefer ? second : nullptr);
        ASSERT_TRUE(WaitUntil([&] { return Ended(a) && Ended(b); }));
        EXPECT_EQ(order, prefer ? (std::vector<int>{2, 1}) : (std::vector<int>{1, 2})) << prefer;
    }
}

// A thread at free level runs while a task-level thread holds the turn.
TEST_F(ThreadScheduling, AFreeLevelThreadRunsAlongsideTheTaskLevel) {
    std::atomic<int> freeLaps{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> sawProgress{false};
    SInt32 freeThread = StartThread([&] {
        while (!stop)
            ++freeLaps;
    });
    SInt32 taskThread = StartThread(
        [&] {
            int start = freeLaps;
            // No yield here: the turn stays with this thread meanwhile.
            for (int spin = 0; spin < 200000000 && freeLaps < start + 1000; ++spin) {
            }
            // The spin above is bounded, so a free-level thread that gets nowhere makes
            // sawProgress false instead of hanging the test.
            sawProgress = freeLaps >= start + 1000;
            stop = true;
        },
        LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return Ended(freeThread) && Ended(taskThread); }));
    EXPECT_TRUE(sawProgress);
}

TEST_F(ThreadScheduling, ScopesMoveTheThreadBetweenLevels) {
    std::vector<SInt32> groups;
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        groups.push_back(self->GetGroup());
        {
            StXTaskLevel task;
            groups.push_back(self->GetGroup());
            {
                StXFreeLevel free;
                groups.push_back(self->GetGroup());
            }
            groups.push_back(self->GetGroup());
        }
        groups.push_back(self->GetGroup());
        // The depth goes into the same list as the groups; 0 shows that both scopes popped what
        // they had pushed.
        groups.push_back(self->GetGroupStackDepth());
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // Free level is 1 and task level 2. The thread starts at 1, the outer scope makes it 2, the
    // inner one 1, and their ends bring back 2 and then 1; the last 0 is the stack depth.
    EXPECT_EQ(groups, (std::vector<SInt32>{1, 2, 1, 2, 1, 0}));
}

TEST_F(ThreadScheduling, TheGroupStackHoldsSixtyFourEntries) {
    std::vector<OSStatus> results;
    SInt32 depthAfterOverflow = -1;
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        // Only failures are recorded, so 64 successful pushes leave the list empty, and the same
        // goes for the pops below.
        for (int i = 0; i < LXThread::kGroupStackSize; ++i)
            if (OSStatus err = self->PushGroup(LXThread::Group::kFreeLevel)) results.push_back(err);
        results.push_back(self->PushGroup(LXThread::Group::kFreeLevel));
        // Still 64, which shows that the refused push did not touch the stack.
        depthAfterOverflow = self->GetGroupStackDepth();
        for (int i = 0; i < LXThread::kGroupStackSize; ++i)
            if (OSStatus err = self->PopGroup()) results.push_back(err);
        results.push_back(self->PopGroup());
        // The stack is empty again here, so this refusal and the next are due to the group codes 0
        // and 6 and not to a lack of room.
        results.push_back(self->PushGroup(0));
        results.push_back(self->PushGroup(6));
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // The four errors are, in order, the 65th push, the pop of an empty stack, group 0 and group
    // 6.
    EXPECT_EQ(results, (std::vector<OSStatus>{-619, -619, -619, -619}));
    EXPECT_EQ(depthAfterOverflow, 64);
}

// Held once, the lock comes back released, so a caller can test and act
// without a gap; held twice, the operation is refused.
TEST_F(ThreadScheduling, YieldingOperationsFollowTheCriticalLockConvention) {
    LXThread* main = Main();
    LXThread::EnterCritical();
    EXPECT_EQ(main->PushGroup(LXThread::Group::kTaskLevel), noErr);
    // The answer -50 means that the caller does not hold the lock: PushGroup has released it, so
    // no ExitCritical follows.
    EXPECT_EQ(LXThread::CriticalLevel(), -50);

    LXThread::EnterCritical();
    LXThread::EnterCritical();
    EXPECT_EQ(main->PushGroup(LXThread::Group::kTaskLevel), -619);
    EXPECT_EQ(main->Sleep(LXTimeStamp::sNever), -619);
    // The one entry comes from the push that succeeded above; the refused push added none.
    EXPECT_EQ(main->GetGroupStackDepth(), 1);
    // PopGroup still pops.
    EXPECT_EQ(main->PopGroup(), -619);
    EXPECT_EQ(main->GetGroupStackDepth(), 0);
    // Refused operations leave both levels of the lock in place, so the caller still owes the two
    // exits below.
    EXPECT_EQ(LXThread::CriticalLevel(), 2);
    LXThread::ExitCritical();
    LXThread::ExitCritical();

    // A yield inside a critical section does nothing and keeps the lock.
    LXThread::EnterCritical();
    EXPECT_EQ(main->DoYield(), noErr);
    EXPECT_EQ(LXThread::CriticalLevel(), 1);
    // Unlike the yield, a sleep with the lock held once releases it, so this call also ends the
    // critical section.
    EXPECT_EQ(main->Sleep(LXTimeStamp::sNever), noErr);
    EXPECT_EQ(LXThread::CriticalLevel(), -50);
}

TEST_F(ThreadScheduling, ALockedGroupOnlyRecordsChanges) {
    std::vector<SInt32> groups;
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        self->PushGroup(LXThread::Group::kTaskLevel);
        // From here pushes and pops alter the stack, while the group in force stays at 2 until
        // UnlockGroup applies what the stack then says.
        self->LockGroup();
        self->PushGroup(LXThread::Group::kFreeLevel);
        groups.push_back(self->GetGroup());
        self->PopGroup();
        self->PopGroup();
        groups.push_back(self->GetGroup());
        self->UnlockGroup();
        groups.push_back(self->GetGroup());
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // The first 2 is read after pushing the free level, the second after both entries are popped;
    // the 1 appears once the unlock takes effect.
    EXPECT_EQ(groups, (std::vector<SInt32>{2, 2, 1}));
}

TEST_F(ThreadScheduling, AGroupChangeOfAnotherThreadWaitsForItsYield) {
    std::atomic<bool> started{false}, go{false};
    std::atomic<SInt32> before{0}, after{0};
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        started = true;
        // Spins without yielding, because a yield here could apply the pushed group before the
        // test has read the old one.
        while (!go) {
        }
        before = self->GetGroup();
        LXThreadYield();
        after = self->GetGroup();
    });
    LXThread* thread = LXThread::FindThreadByID(id);
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    // The call succeeds at once but only leaves a request: the thread still reads 1 after go and
    // reads 3 after its own yield.
    EXPECT_EQ(thread->PushGroup(3), noErr);
    go = true;
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 3);
}

TEST_F(ThreadScheduling, PrioritiesAreTheCallersOwn) {
    std::atomic<OSStatus> onOther{0};
    std::atomic<bool> fullShare{false};
    std::atomic<OSStatus> high{0}, low{0};
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        // A worker tries to change the main thread's priority and gets -619, since a thread may
        // set only its own.
        onOther = LXThread::GetMainThread()->SetPriority({false, 50});
        fullShare = self->GetPriority() == LXThread::Priority{false, 100};
        high = self->SetPriority({true, 100});
        // Where the system refuses the real-time policy, nothing changed.
        if (high == noErr) {
            EXPECT_TRUE(self->GetPriority().high);
        }
        // Going back to the normal priority must work whether or not the real-time one was granted
        // above.
        low = self->SetPriority({false, 100});
        EXPECT_FALSE(self->GetPriority().high);
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // Here the caller does set its own priority, but the main thread is refused the high one.
    EXPECT_EQ(Main()->SetPriority({true, 100}), -619);
    EXPECT_EQ(onOther, -619);
    EXPECT_TRUE(fullShare);
    EXPECT_EQ(low, noErr);
}

} // namespace
