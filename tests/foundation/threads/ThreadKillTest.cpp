// Killing threads, I/O mode, the thread's own exit, and the task level that a
// thread keeps while an LException lives on it.
#include "ThreadTestSupport.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXIOMode.h"
#include "src/foundation/threads/StXTaskLevel.h"

#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace threadtest;

using ThreadKill = ThreadFixture;

// A started thread: one killed before it ran at all never runs its body.
SInt32 StartLooping(std::atomic<bool>& started, const std::function<void()>& lap,
                    std::atomic<SInt32>& caught) {
    // The lap is copied because the thread outlives this call, while the parameter may refer to a
    // temporary made from the caller's lambda. The two atomics are taken by reference and must
    // outlive the thread.
    SInt32 id = StartThread([&, lap] {
        try {
            // Set inside the try block, so that a kill sent once the flag is seen ends up in the
            // catch below.
            started = true;
            for (;;)
                lap();
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(WaitUntil([&] { return started.load(); }));
    return id;
}

TEST_F(ThreadKill, AKillArrivesAtTheNextYieldAsAnLException) {
    std::atomic<SInt32> caught{0};
    std::atomic<bool> started{false};
    SInt32 id = StartThread([&] {
        try {
            started = true;
            for (;;)
                LXThreadYield();
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    LXThread* thread = LXThread::FindThreadByID(id);
    // With true, Delete() comes back only when the thread has ended, which is why the next line
    // checks without waiting.
    EXPECT_EQ(thread->Delete(7, true), noErr);
    EXPECT_TRUE(Ended(id));
    EXPECT_EQ(caught, 7);
}

TEST_F(ThreadKill, ACodeOfZeroArrivesAsTheSilentCode) {
    std::atomic<SInt32> caught{0};
    std::atomic<bool> started{false};
    SInt32 id = StartLooping(
        started, [] { LXThreadSleep(1); }, caught);
    LXThread::FindThreadByID(id)->Delete(0, true);
    // The variable starts at 0, so a 0 here would mean that no kill was caught. The code 0 given
    // to Delete() is delivered as 1.
    EXPECT_EQ(caught, 1);
}

TEST_F(ThreadKill, AThreadNeverResumedEndsWithoutRunning) {
    std::atomic<bool> ran{false};
    SInt32 id = StartThread([&] { ran = true; }, LXThread::Group::kFreeLevel, false);
    // Deleting with a wait also works on a thread that was never resumed: it ends, but its body is
    // skipped.
    EXPECT_EQ(LXThread::FindThreadByID(id)->Delete(1, true), noErr);
    EXPECT_TRUE(Ended(id));
    EXPECT_FALSE(ran);
}

TEST_F(ThreadKill, AThreadCanKillItself) {
    std::atomic<SInt32> caught{0};
    SInt32 id = StartThread([&] {
        try {
            // The exception comes out of Delete() itself, as the try block holds no yield that
            // could deliver it. The argument is false because a thread cannot wait for its own
            // end.
            LXThread::GetCurrentThread()->Delete(6, false);
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(caught, 6);
}

TEST_F(ThreadKill, ABodyThatResetsItsErrorGoesOn) {
    std::atomic<int> stage{0};
    std::atomic<bool> started{false};
    SInt32 id = StartThread([&] {
        try {
            started = true;
            for (;;)
                LXThreadYield();
        } catch (const LException&) {
            stage = 1;
        }
        // With the error reset, the ten yields below pass without another exception and the body
        // reaches stage 2.
        LXThreadResetError();
        for (int i = 0; i < 10; ++i)
            LXThreadYield();
        stage = 2;
    });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    // No waiting here: the thread survives this kill for a while and ends only when its body is
    // done.
    LXThread::FindThreadByID(id)->Delete(3, false);
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(stage, 2);
}

TEST_F(ThreadKill, AThreadBeingDeletedCannotBeDeletedAgain) {
    std::atomic<bool> started{false}, killed{false}, release{false};
    std::atomic<OSStatus> firstDelete{-1};
    SInt32 target = StartThread([&] {
        try {
            started = true;
            for (;;)
                LXThreadYield();
        } catch (const LException&) {
            killed = true;
        }
        LXThreadResetError();
        // The target has caught its kill but stays alive until release is set. This holds the
        // first delete open while the second is tried.
        while (!release)
            LXThreadSleep(1);
    });
    ASSERT_TRUE(WaitUntil([&] { return started.load(); }));
    LXThread* thread = LXThread::FindThreadByID(target);
    // The first delete runs on a thread of its own because it waits for the target's end, and the
    // target waits for the main thread to set release. Called from the main thread, it would never
    // return.
    SInt32 deleter = StartThread([&] { firstDelete = thread->Delete(4, true); });
    ASSERT_TRUE(WaitUntil([&] { return killed.load(); }));
    // The first delete is still under way, so the second is refused at once with -619. The refusal
    // does not disturb the first, which later returns noErr.
    EXPECT_EQ(thread->Delete(1, false), -619);
    release = true;
    ASSERT_TRUE(WaitUntil([&] { return Ended(target) && Ended(deleter); }));
    EXPECT_EQ(firstDelete, noErr);
}

TEST_F(ThreadKill, AThreadOutsideTheLibraryCanDelete) {
    SInt32 id = StartThread([] {
        for (;;)
            LXThreadYield();
    });
    LXThread* thread = LXThread::FindThreadByID(id);
    std::atomic<OSStatus> result{-1};
    // A plain std::thread, not one started through the library, makes the call and waits for the
    // end.
    std::thread outsider([&] { result = thread->Delete(2, true); });
    // Waiting before join() keeps the main thread yielding while the kill is carried out; join()
    // alone would block it without a yield.
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    outsider.join();
    EXPECT_EQ(result, noErr);
}

// The deleter breaks the block every 50 ms until the thread leaves I/O mode;
// the kill then arrives at the thread's next yield.
TEST_F(ThreadKill, AThreadBlockedInIOIsCancelledUntilItLeaves) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::atomic<int> cancels{0};
    std::atomic<bool> enteredIO{false};
    std::atomic<SInt32> caught{0};
    SInt32 id = StartThread(
        [&] {
            try {
                {
                    // The inner block ends I/O mode before the yield that follows, and that yield
                    // is where the kill is thrown.
                    StXIOMode io;
                    enteredIO = true;
                    char c;
                    // Nothing has been written to the pipe yet, so this blocks until the cancel
                    // function below writes a byte.
                    EXPECT_EQ(read(fds[0], &c, 1), 1);
                }
                LXThreadYield();
            } catch (const LException& e) {
                caught = e.GetErrorCode();
            }
        },
        LXThread::Group::kTaskLevel, true,
        [&] {
            // The first two calls do nothing, so the deleter has to try again; the third writes
            // the byte that lets read() return 1. Testing for exactly 3 keeps a later call from
            // writing a second byte.
            if (++cancels == 3) {
                EXPECT_EQ(write(fds[1], "x", 1), 1);
            }
        });
    // Without this wait the kill could arrive before the thread is in I/O mode, and no cancel
    // would be needed.
    ASSERT_TRUE(WaitUntil([&] { return enteredIO.load(); }));
    EXPECT_EQ(LXThread::FindThreadByID(id)->Delete(9, false), noErr);
    // Checked right after a Delete() that was told not to wait for the thread's end: it still did
    // not return before the block was broken.
    EXPECT_GE(cancels, 3);
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(caught, 9);
    // The pipe is closed only after the thread that reads from it has ended.
    close(fds[0]);
    close(fds[1]);
}

TEST_F(ThreadKill, AnLExceptionKeepsItsThreadAtTaskLevel) {
    std::vector<SInt32> groups;
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        groups.push_back(self->GetGroup());
        {
            LException e(5);
            groups.push_back(self->GetGroup());
            // Changes while it lives are only recorded.
            self->PushGroup(LXThread::Group::kFreeLevel);
            groups.push_back(self->GetGroup());
            self->PopGroup();
            // Two exceptions now live on the thread. Both go at the end of the block, and only
            // then does the group fall back to 1.
            LException copy(e);
            groups.push_back(self->GetGroup());
        }
        groups.push_back(self->GetGroup());
        try {
            LException::Throw(-39);
        } catch (const LException&) {
            groups.push_back(self->GetGroup());
        }
        groups.push_back(self->GetGroup());
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    // In order: 1 at the start, 2 with the exception, 2 after the push to the free level, 2 with
    // the copy, 1 after the block, 2 in the handler and 1 behind it.
    EXPECT_EQ(groups, (std::vector<SInt32>{1, 2, 2, 2, 1, 2, 1}));
}

// The task level given back early, as code does before it waits for the
// main thread; the exception's end then changes nothing more.
TEST_F(ThreadKill, TheTaskLevelOfAnExceptionCanBeGivenBackEarly) {
    std::vector<SInt32> groups;
    SInt32 id = StartThread([&] {
        LXThread* self = LXThread::GetCurrentThread();
        {
            LException e(5);
            // The group is back at 1 while the exception still lives. Its destruction must not
            // lower the level a second time, so the value after the block is 1 as well.
            LXThreadResetLException();
            groups.push_back(self->GetGroup());
        }
        groups.push_back(self->GetGroup());
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(groups, (std::vector<SInt32>{1, 1}));
}

TEST_F(ThreadKill, AKillWaitsForTheLiveExceptionToGo) {
    std::atomic<int> stage{0};
    std::atomic<SInt32> caught{0};
    SInt32 id = StartThread([&] {
        try {
            {
                LException e(5);
                stage = 1;
                // Stage 2 is set only after Delete() has returned, so the ten yields below surely
                // run with the kill pending. None of them throws, because the exception is still
                // alive.
                while (stage != 2)
                    LXThreadYield();
                for (int i = 0; i < 10; ++i)
                    LXThreadYield();
                stage = 3;
            }
            // The first yield after the exception is gone delivers the kill, so stage stays at 3.
            LXThreadYield();
            stage = 4;
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    ASSERT_TRUE(WaitUntil([&] { return stage == 1; }));
    EXPECT_EQ(LXThread::FindThreadByID(id)->Delete(8, false), noErr);
    stage = 2;
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(caught, 8);
}

class ExitingRunner : public LXThread::Runner {
public:
    ExitingRunner(std::atomic<int>& stage, std::atomic<bool>& gone)
        : LXThread::Runner(LXThread::Group::kFreeLevel), fStage(stage), fGone(gone) {}
    // The test never deletes the runner; this flag shows that the thread's end did.
    ~ExitingRunner() override { fGone = true; }
    void Run() override {
        StXTaskLevel task;
        fStage = 1;
        // This call does not return, so stage stays at 1. The task level taken above is still held
        // at this moment and has to be released on the way out.
        GetThread()->ExitSelf();
        fStage = 2;
    }

private:
    std::atomic<int>& fStage;
    std::atomic<bool>& fGone;
};

TEST_F(ThreadKill, ExitSelfEndsTheThreadInTheMiddleOfItsBody) {
    std::atomic<int> stage{0};
    std::atomic<bool> gone{false};
    auto* runner = new ExitingRunner(stage, gone);
    // Read before Resume(), since the runner is deleted when its thread ends.
    SInt32 id = runner->GetThread()->GetID();
    std::atomic<OSStatus> onOther{0};
    runner->Resume();
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(stage, 1);
    EXPECT_TRUE(gone);
    // The task level it held is free again: another task-level thread runs.
    SInt32 next =
        StartThread([&] { onOther = LXThread::GetMainThread()->ExitSelf(); }, LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return Ended(next); }));
    // ExitSelf() works only for the calling thread. Called on the main thread's object from
    // another thread, it returns -619 and ends nobody.
    EXPECT_EQ(onOther, -619);
}

// A body that ends with an exception still alive (kept somewhere) must not
// leave the task level taken by a thread that is gone.
TEST_F(ThreadKill, AThreadEndingWithALiveExceptionGivesTheTaskLevelBack) {
    LException* kept = nullptr;
    SInt32 id = StartThread([&] { kept = new LException(5); });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    std::atomic<bool> ran{false};
    // This thread needs the task level itself, so it could not run if the ended thread still held
    // it.
    SInt32 next = StartThread([&] { ran = true; }, LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return Ended(next); }));
    EXPECT_TRUE(ran);
    // The exception is destroyed on another thread, after the thread it was made on has ended.
    delete kept;
}

} // namespace
