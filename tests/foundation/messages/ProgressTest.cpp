// Progress reported from workers reaches the wrapped indicator on the main
// thread, once per pass, coalesced.
#include "MessagesTestSupport.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/threads/StXTaskLevel.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

using namespace msgtest;

// Writes down every call it gets, and on which thread.
class RecordingIndicator : public CProgressIndicator {
public:
    void SetTotalToDo(long total) override { Note("total " + std::to_string(total)); }
    void UpdateProgress(long amount) override { Note("update " + std::to_string(amount)); }
    void SetProgress(long amount) override { Note("progress " + std::to_string(amount)); }
    void DelayProgressUpdate() override { Note("delay"); }
    void SetString(const TCFString& text) override {
        // At most 63 of the 64 bytes are offered to the conversion, which leaves room for a
        // terminating zero.
        char buffer[64];
        Note(std::string("text ") + text.UTF8(63, buffer));
    }
    void SetIndString(short list, short item) override {
        Note("list " + std::to_string(list) + "/" + std::to_string(item));
    }
    void StartCounting(long first, long second) override {
        Note("count " + std::to_string(first) + "/" + std::to_string(second));
    }
    void SetCounter(long value) override { Note("counter " + std::to_string(value)); }
    void UpdateCounter(long amount) override { Note("counter+ " + std::to_string(amount)); }
    void SetTimer(long value) override { Note("timer " + std::to_string(value)); }
    void Push() override { Note("push"); }
    void Pop() override { Note("pop"); }

    std::vector<std::string> calls;
    bool allOnMain = true;

private:
    // Nothing here is locked. A test may read the list only when no other thread can be adding to
    // it, for example after the worker has set its done flag.
    void Note(const std::string& call) {
        calls.push_back(call);
        // Once a call has come from another thread the flag stays false, whatever follows.
        allOnMain = allOnMain && LXThreadInMainThread();
    }
};

using Strings = std::vector<std::string>;

class ProgressTest : public MessagesTest {
protected:
    // Stands in for one turn of the event loop: the repeaters run with an empty event, and the
    // wrapper, being one of them, hands its pending values to the indicator.
    void Pass() { LPeriodical::DevoteTimeToRepeaters(EventRecord{}); }
};

TEST_F(ProgressTest, AWorkersIncrementsCoalesceOnTheMainThread) {
    RecordingIndicator shown;
    // The wrapper keeps using the indicator until its own destructor has applied what is pending,
    // so the indicator is declared first and destroyed last.
    CThreadSafeProgressIndicator progress(&shown);
    std::atomic<bool> done{false};
    SInt32 id = threadtest::StartThread([&] {
        for (int i = 0; i < 3; ++i)
            progress.UpdateProgress(10);
        // Set after the last report, so once the main thread sees it, all three increments are
        // pending.
        done = true;
    });
    // No pass of the event loop yet: nothing reached the indicator.
    while (!done)
        LXThreadSleep(1);
    EXPECT_TRUE(shown.calls.empty());
    Pass();
    // Three increments of 10 arrive as one call with their sum, 30.
    EXPECT_EQ(shown.calls, Strings{"update 30"});
    EXPECT_TRUE(shown.allOnMain);
    // Applying empties what was pending, so a second pass with no new report adds no call.
    Pass();
    EXPECT_EQ(shown.calls.size(), 1u);
    // The thread may still be winding down after done is set; waiting for its end keeps it from
    // running on into the next test.
    EXPECT_TRUE(YieldUntil([&] { return threadtest::Ended(id); }));
}

TEST_F(ProgressTest, ValuesApplyInOrderAndZeroesAreSkipped) {
    struct Case {
        // The reports are made on the test's own thread, then a single pass follows, so expected
        // is the complete list of calls for that one pass.
        std::function<void(CProgressIndicator&)> report;
        Strings expected;
    };
    const Case cases[] = {
        {[](CProgressIndicator& p) {
             p.SetProgress(0);
             p.SetTotalToDo(0);
             // The zero second value is enough to skip the call, although the first is 5.
             p.StartCounting(5, 0);
         },
         {}},
        {[](CProgressIndicator& p) {
             // These 4 are superseded by the total and the absolute value reported after them. The
             // 5 that follow SetProgress(20) stay a call of their own and are not folded into 25.
             p.UpdateProgress(4);
             p.SetTotalToDo(100);
             p.SetProgress(20);
             p.UpdateProgress(5);
             p.SetTimer(7);
         },
         {"total 100", "progress 20", "update 5", "timer 7"}},
        {[](CProgressIndicator& p) {
             // The two kinds of text share one place: whichever was set last is applied and the
             // earlier one is dropped, as the next case shows the other way round.
             p.SetIndString(300, 2);
             p.SetString(TCFString("Writing"));
         },
         {"text Writing"}},
        {[](CProgressIndicator& p) {
             p.SetString(TCFString("Writing"));
             p.SetIndString(300, 2);
         },
         {"list 300/2"}},
        {[](CProgressIndicator& p) {
             p.SetTotalToDo(9);
             p.DelayProgressUpdate();
             p.StartCounting(1, 12);
             // The counter works like the progress: the 2 are lost when SetCounter(3) sets an
             // absolute value, while the 4 added afterwards are applied separately.
             p.UpdateCounter(2);
             p.SetCounter(3);
             p.UpdateCounter(4);
         },
         {"total 9", "delay", "count 1/12", "counter 3", "counter+ 4"}},
    };
    for (const Case& c : cases) {
        // A new indicator and wrapper for each case, so neither recorded calls nor pending values
        // carry over.
        RecordingIndicator shown;
        CThreadSafeProgressIndicator progress(&shown);
        c.report(progress);
        Pass();
        EXPECT_EQ(shown.calls, c.expected);
    }
}

TEST_F(ProgressTest, TheDestructorAppliesWhatIsPending) {
    RecordingIndicator shown;
    {
        CThreadSafeProgressIndicator progress(&shown);
        progress.SetTotalToDo(50);
        progress.UpdateProgress(7);
    }
    // No pass has run, so both calls come from the destructor, the total still ahead of the
    // increment.
    EXPECT_EQ(shown.calls, (Strings{"total 50", "update 7"}));
    Pass(); // the periodical is gone
    // Still two calls: the values were not applied twice, and the pass did not reach the destroyed
    // wrapper.
    EXPECT_EQ(shown.calls.size(), 2u);
}

// Refuses progress as the progress window does once its Stop was clicked.
class StoppedIndicator : public CProgressIndicator {
public:
    void UpdateProgress(long) override { LException::Throw(kSilentErr); }
};

TEST_F(ProgressTest, PendingProgressTheIndicatorRefusesEndsNeitherTheWorkNorTheProgram) {
    StoppedIndicator shown;
    {
        // The destructor applies the pending 3 and the indicator throws. The wrapper has to
        // swallow that, because an exception leaving a destructor terminates the program.
        CThreadSafeProgressIndicator progress(&shown);
        progress.UpdateProgress(3);
    }
    // The worker's own stop unwinds through the wrapper and arrives whole.
    try {
        // Here the destructor runs while userCanceledErr is already unwinding the stack. A second
        // exception escaping at that moment would also terminate the program.
        CThreadSafeProgressIndicator progress(&shown);
        progress.UpdateProgress(3);
        LException::Throw(userCanceledErr);
    } catch (const LException& e) {
        // The code has to be the worker's own and not the kSilentErr thrown by the indicator on
        // the way out.
        EXPECT_EQ(e.GetErrorCode(), userCanceledErr);
    }
}

TEST_F(ProgressTest, NestingIsForwardedAtOnceAndPopDropsThePendingProgress) {
    RecordingIndicator shown;
    CThreadSafeProgressIndicator progress(&shown);
    std::atomic<bool> done{false};
    SInt32 id = threadtest::StartThread([&] {
        progress.Push();
        progress.SetTotalToDo(10);
        progress.UpdateProgress(3);
        // The total and the 3 were reported inside the pushed level and no pass has shown them.
        // Kept past this call, they would be applied to the outer level, so they are dropped.
        progress.Pop();
        progress.SetTimer(2);
        done = true;
    });
    EXPECT_TRUE(YieldUntil([&] { return done.load(); }));
    Pass();
    // The timer was reported after the Pop, so it survives and arrives with the pass, behind the
    // two calls that were forwarded directly.
    EXPECT_EQ(shown.calls, (Strings{"push", "pop", "timer 2"}));
    EXPECT_TRUE(YieldUntil([&] { return threadtest::Ended(id); }));
}

// The main thread applies progress while a worker still reports it; the
// worker then ends the indicator at task level. Applying must never hand the
// main thread's turn to the worker halfway, or the worker frees the indicator
// under it.
TEST_F(ProgressTest, AnIndicatorEndedByItsWorkerIsNeverAppliedAfterwards) {
    // Shared by all rounds. How many updates it gets depends on how the threads interleave, so
    // only the thread they came on is checked at the end.
    RecordingIndicator shown;
    for (int round = 0; round < 40; ++round) {
        // Held by a plain pointer because the worker deletes it; the main thread reaches it only
        // through the repeaters.
        auto* progress = new CThreadSafeProgressIndicator(&shown);
        std::atomic<bool> done{false};
        SInt32 id = threadtest::StartThread([&] {
            for (int i = 0; i < 5000; ++i)
                progress->UpdateProgress(1);
            {
                StXTaskLevel taskLevel;
                // Increments are probably still pending here, and those the destructor applies are
                // recorded too, so they have to satisfy the main thread check as well.
                delete progress;
            }
            done = true;
        });
        // A time limit turns a deadlock between the two threads into a failed assertion instead of
        // a test that hangs.
        auto giveUp = std::chrono::steady_clock::now() + threadtest::kPatience;
        while (!done && std::chrono::steady_clock::now() < giveUp) {
            Pass();
            // Gives the worker its turns between passes, so its delete can fall at different
            // points from round to round.
            LXThreadYield();
        }
        ASSERT_TRUE(done);
        EXPECT_TRUE(YieldUntil([&] { return threadtest::Ended(id); }));
    }
    EXPECT_TRUE(shown.allOnMain);
}

} // namespace
