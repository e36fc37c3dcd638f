// Shared pieces of the thread library's tests: the library set up once per
// process on the test thread (which becomes the main thread), bodies from
// lambdas, and bounded waits that keep the main thread yielding.
#pragma once

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace threadtest {

// Long enough for any step of a test on a loaded machine; a test that needs
// more has hung.
inline constexpr auto kPatience = std::chrono::seconds(20);

// A thread body running a lambda; an optional lambda breaks its blocking I/O.
class LambdaRunner : public LXThread::Runner {
public:
    explicit LambdaRunner(std::function<void()> body,
                          LXThread::Group::Code code = LXThread::Group::kFreeLevel,
                          std::function<void()> cancel = {})
        : LXThread::Runner(code), fBody(std::move(body)), fCancel(std::move(cancel)) {}
    void Run() override { fBody(); }
    void CancelPendingIO() override {
        if (fCancel) fCancel();
    }

private:
    std::function<void()> fBody;
    std::function<void()> fCancel;
};

// Starts a thread on the lambda (resumed unless asked otherwise); answers its ID.
inline SInt32 StartThread(std::function<void()> body,
                          LXThread::Group::Code code = LXThread::Group::kFreeLevel, bool resume = true,
                          std::function<void()> cancel = {}) {
    auto* runner = new LambdaRunner(std::move(body), code, std::move(cancel));
    SInt32 id = runner->GetThread()->GetID();
    if (resume) runner->Resume();
    return id;
}

// Yields and naps on the main thread until the condition holds; false when
// it did not within the patience.
inline bool WaitUntil(const std::function<bool()>& condition) {
    auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        LXThreadYield();
        LXThreadSleep(1);
    }
    return true;
}

// Waits without yielding the main thread (which would serve requests and
// hand its turn on); false when the condition did not come within the patience.
inline bool SpinUntil(const std::function<bool()>& condition) {
    auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

inline bool Ended(SInt32 id) {
    return LXThread::FindThreadByID(id) == nullptr;
}

inline SInt32 LiveThreads() {
    return LXThread::sGlo->allThreads->GetCount();
}

// Every test starts and ends with the main thread alone.
class ThreadFixture : public ::testing::Test {
protected:
    void SetUp() override {
        OSStatus err = LXThread::Init();
        ASSERT_TRUE(err == noErr || err == -50);
        ASSERT_EQ(LiveThreads(), 1);
    }
    void TearDown() override {
        EXPECT_TRUE(WaitUntil([] { return LiveThreads() == 1; })) << "threads left running";
        LXThreadYield(); // joins the threads that ended
    }

    LXThread* Main() const { return LXThread::GetMainThread(); }
};

} // namespace threadtest
