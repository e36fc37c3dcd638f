// Setting the library up, the main thread, thread IDs and their table.
#include "ThreadTestSupport.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXCritical.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace {

using namespace threadtest;

class ThreadSetup : public ThreadFixture {
protected:
    // Chooses the ID that the next new thread will be given. The counter is shared by all threads,
    // hence the critical lock around the write.
    void SetNextID(SInt32 id) {
        StXCritical critical;
        LXThread::sGlo->nextID = id;
    }
};

// Runs in a process of its own, before anything has set the library up.
TEST(ThreadBeforeInit, EverythingActsAsOutsideTheLibrary) {
    // In this style the death test starts the test program afresh for the child, so no Init done
    // by an earlier test carries over into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool ok = LXThread::GetCurrentThread() == nullptr && LXThread::FindThreadByID(1) == nullptr &&
                      LXThreadInMainThread() && LXThreadYield() == noErr &&
                      LXThreadEnterTaskLevel() == noErr && LXThreadResetLException() == noErr &&
                      LXThread::CriticalLevel() == -50;
            try {
                LException::Throw(-43);
            } catch (const LException& e) {
                ok = ok && e.GetErrorCode() == -43;
            }
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ThreadSetup, TheCallerOfInitIsTheMainThread) {
    // The fixture has already set the library up, so a further Init answers -50 and changes
    // nothing that the checks below look at.
    EXPECT_EQ(LXThread::Init(), -50);
    LXThread* main = LXThread::GetCurrentThread();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main, Main());
    EXPECT_TRUE(main->IsMainThread());
    EXPECT_EQ(main->GetID(), 1);
    EXPECT_EQ(LXThread::FindThreadByID(1), main);
    EXPECT_EQ(main->GetState(), LXThread::kRunning);
    EXPECT_EQ(main->GetGroup(), LXThread::Group::kTaskLevel);
    EXPECT_TRUE(LXThread::sGlo->allThreads->HaveThreadID(1));
    EXPECT_TRUE(LXThreadInMainThread());
    // The main thread never leaves the task level nor exits through the library.
    EXPECT_EQ(main->PushGroup(LXThread::Group::kFreeLevel), LXThread::kMisuseErr);
    EXPECT_EQ(main->ExitSelf(), LXThread::kMisuseErr);
    EXPECT_EQ(main->Resume(), LXThread::kMisuseErr);
}

TEST_F(ThreadSetup, BrokenPipesDoNotEndTheProcess) {
    struct sigaction action {};
    // With a null new action sigaction only reports the current one.
    sigaction(SIGPIPE, nullptr, &action);
    EXPECT_NE(action.sa_handler, SIG_DFL);
    EXPECT_TRUE(action.sa_flags & SA_RESTART);
    // Under the default action this would end the process, so merely getting past the line is the
    // check.
    raise(SIGPIPE);
}

TEST_F(ThreadSetup, IDsWrapBackToTenAndSkipThoseInUse) {
    SetNextID(LXThread::kFirstWorkerID);
    // Started without a resume, the thread stays suspended and keeps its ID in use for the rest of
    // the test.
    SInt32 ten = StartThread([] {}, LXThread::Group::kFreeLevel, false);
    EXPECT_EQ(ten, 10);
    SetNextID(0x7FFFFFFF);
    SInt32 last = StartThread([] {}, LXThread::Group::kFreeLevel, false);
    SInt32 wrapped = StartThread([] {}, LXThread::Group::kFreeLevel, false);
    EXPECT_EQ(last, 0x7FFFFFFF);
    // 0x7FFFFFFF is the largest SInt32. The search starts again at 10, finds it taken by the first
    // thread and gives out 11, which leaves 12 as the next candidate.
    EXPECT_EQ(wrapped, 11);
    EXPECT_EQ(LXThread::sGlo->nextID, 12);
    for (SInt32 id : {ten, last, wrapped}) {
        ASSERT_NE(LXThread::FindThreadByID(id), nullptr);
        EXPECT_EQ(LXThread::FindThreadByID(id)->Delete(1, true), noErr);
        EXPECT_TRUE(Ended(id));
    }
}

TEST_F(ThreadSetup, IDsInOneBucketAreFoundApart) {
    EXPECT_EQ(LXThread::kIDBuckets, 1009);
    SetNextID(5000);
    SInt32 first = StartThread([] {}, LXThread::Group::kFreeLevel, false);
    // 5000 and 6009 leave the same remainder, 964, when divided by 1009.
    SetNextID(5000 + LXThread::kIDBuckets);
    SInt32 second = StartThread([] {}, LXThread::Group::kFreeLevel, false);
    LXThread* a = LXThread::FindThreadByID(first);
    LXThread* b = LXThread::FindThreadByID(second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    // 7018 has that remainder too but belongs to no thread, so a lookup has to compare whole IDs
    // and not just pick a bucket.
    EXPECT_EQ(LXThread::FindThreadByID(5000 + 2 * LXThread::kIDBuckets), nullptr);
    // Removing one of the two must leave the other reachable in the table.
    a->Delete(1, true);
    EXPECT_EQ(LXThread::FindThreadByID(second), b);
    b->Delete(1, true);
    EXPECT_TRUE(Ended(second));
}

TEST_F(ThreadSetup, SleepOutsideTheLibrarysThreadsStillSleeps) {
    // A plain std::thread has no LXThread of its own, yet the sleep must last its time and a yield
    // must answer noErr.
    std::thread([] {
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(LXThreadSleep(100), noErr);
        // Allows one millisecond less than the 100 asked for.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(99));
        EXPECT_FALSE(LXThreadInMainThread());
        EXPECT_EQ(LXThreadYield(), noErr);
    }).join();
}

TEST_F(ThreadSetup, CriticalLevelCountsTheCallersDepth) {
    EXPECT_EQ(LXThread::CriticalLevel(), -50);
    LXThread::EnterCritical();
    LXThread::EnterCritical();
    EXPECT_EQ(LXThread::CriticalLevel(), 2);
    LXThread::ExitCritical();
    EXPECT_EQ(LXThread::CriticalLevel(), 1);
    LXThread::ExitCritical();
    // With nothing held the answer is -50 and not 0, so a caller must not take it for a plain
    // count.
    EXPECT_EQ(LXThread::CriticalLevel(), -50);
}

TEST_F(ThreadSetup, AtomicAddAnswersTheNewValue) {
    volatile SInt32 value = 5;
    // The answer is the value after the addition: 5 + 3 gives 8, then 8 - 10 gives -2.
    EXPECT_EQ(LXThread::AtomicAdd32(3, &value), 8);
    EXPECT_EQ(LXThread::AtomicAdd32(-10, &value), -2);
}

} // namespace
