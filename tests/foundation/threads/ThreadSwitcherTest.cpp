// Requests run on the main thread at its yields.
#include "ThreadTestSupport.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/StXCritical.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace threadtest;

using ThreadSwitcher = ThreadFixture;

class Request : public LXMainThreadSwitcher {
public:
    Request(int tag, std::vector<int>* ran = nullptr, std::atomic<int>* deaths = nullptr)
        : fTag(tag), fRan(ran), fDeaths(deaths) {}
    ~Request() override {
        if (fDeaths) ++*fDeaths;
    }
    SInt32 Run() override {
        onMainThread = LXThreadInMainThread();
        if (fRan) fRan->push_back(fTag);
        return fTag * 10;
    }
    bool onMainThread = false;

private:
    int fTag;
    std::vector<int>* fRan;
    std::atomic<int>* fDeaths;
};

TEST_F(ThreadSwitcher, ARequestOnTheMainThreadRunsAtOnce) {
    std::vector<int> ran;
    Request request(4, &ran);
    EXPECT_EQ(request.RunAsMain(false), 40);
    EXPECT_EQ(ran, (std::vector<int>{4}));
    EXPECT_EQ(LXMainThreadSwitcher::sRequests, nullptr);

    std::atomic<int> deaths{0};
    EXPECT_EQ((new Request(5, &ran, &deaths))->RunAsMain(true), 50);
    EXPECT_EQ(deaths, 1);
}

TEST_F(ThreadSwitcher, AsynchronousRequestsRunNewestFirstAtTheNextYield) {
    std::vector<int> ran;
    std::atomic<int> deaths{0};
    std::atomic<bool> queued{false};
    SInt32 id = StartThread([&] {
        for (int tag : {1, 2, 3})
            EXPECT_EQ((new Request(tag, &ran, &deaths))->RunAsMain(true), noErr);
        queued = true;
    });
    // No yield of the main thread meanwhile: nothing runs before it.
    ASSERT_TRUE(SpinUntil([&] { return queued.load(); }));
    EXPECT_TRUE(ran.empty());
    LXThreadYield();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(deaths, 3);
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
}

// The worker's request wakes the sleeping main thread, which runs it as it
// comes out of its sleep.
TEST_F(ThreadSwitcher, ASynchronousRequestWakesTheSleepingMainThread) {
    std::atomic<SInt32> result{0};
    std::atomic<bool> onMain{false};
    SInt32 id = StartThread([&] {
        while (LXThread::GetMainThread()->GetState() != LXThread::kSleeping)
            LXThreadYield();
        Request request(7);
        result = request.RunAsMain(false);
        onMain = request.onMainThread;
    });
    auto start = std::chrono::steady_clock::now();
    LXThreadSleep(60000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30))
        << "the sleep was not broken";
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(result, 70);
    EXPECT_TRUE(onMain);
}

TEST_F(ThreadSwitcher, ATaskLevelRequesterHandsItsTurnToTheMainThread) {
    std::atomic<SInt32> result{0};
    SInt32 id = StartThread(
        [&] {
            Request request(3);
            result = request.RunAsMain(false);
        },
        LXThread::Group::kTaskLevel);
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    EXPECT_EQ(result, 30);
}

TEST_F(ThreadSwitcher, WaitingIsForLibraryThreadsOutsideCriticalSections) {
    std::atomic<SInt32> inside{0}, outsider{0};
    SInt32 id = StartThread([&] {
        StXCritical critical;
        Request request(1);
        inside = request.RunAsMain(false);
    });
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    std::thread([&] {
        Request request(1);
        outsider = request.RunAsMain(false);
    }).join();
    EXPECT_EQ(inside, -619);
    EXPECT_EQ(outsider, -619);
    EXPECT_EQ(LXMainThreadSwitcher::sRequests, nullptr);
}

// A requester killed while it waits leaves its request to the library, which
// drops it: it never runs and nothing is left behind.
TEST_F(ThreadSwitcher, TheRequestOfAKilledRequesterIsDropped) {
    std::vector<int> ran;
    std::atomic<int> deaths{0};
    std::atomic<bool> asking{false};
    std::atomic<SInt32> caught{0};
    SInt32 id = StartThread([&] {
        auto* request = new Request(9, &ran, &deaths);
        try {
            asking = true;
            request->RunAsMain(false);
            delete request;
        } catch (const LException& e) {
            caught = e.GetErrorCode();
        }
    });
    LXThread* thread = LXThread::FindThreadByID(id);
    // Waiting without yielding: a yield of the main thread would run the request.
    ASSERT_TRUE(SpinUntil([&] { return asking.load(); }));
    ASSERT_TRUE(SpinUntil([&] { return thread->GetState() == LXThread::kSuspended; }));
    // Killed from outside the library, so that the main thread does not yield
    // (and run the request) meanwhile. The kill arrives as an LException, which
    // takes the task level: the main thread hands the turn over only once the
    // killed thread waits for it, so the thread drops its request before the
    // main thread serves requests again.
    std::thread killer([&] { EXPECT_EQ(thread->Delete(4, true), noErr); });
    EXPECT_TRUE(SpinUntil([&] {
        return thread->GetState() == LXThread::kWaitingForTurn &&
               thread->GetGroup() == LXThread::Group::kTaskLevel;
    }));
    LXThreadYield();
    killer.join();
    EXPECT_TRUE(Ended(id));
    EXPECT_EQ(caught, 4);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(LXMainThreadSwitcher::sRequests, nullptr);
    LXThreadYield();
    EXPECT_TRUE(ran.empty());
}

TEST_F(ThreadSwitcher, EndedThreadsAreJoinedAtTheMainThreadsYield) {
    SInt32 id = StartThread([] {});
    ASSERT_TRUE(WaitUntil([&] { return Ended(id); }));
    LXThreadYield();
    StXCritical critical;
    EXPECT_EQ(LXThread::DeletedToJoin::sList, nullptr);
}

} // namespace
