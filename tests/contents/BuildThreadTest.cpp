// Build threads of a content: a new pass over the track waits until the
// previous build has left the builder, and a failing build becomes its
// thread's error.
#include "tests/contents/ContentsTestSupport.h"

#include "src/builders/CBuilder.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/foundation/threads/CThreadController.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace contentstest;

// A builder whose builds hold on until the test lets them end, and that
// counts how many run at once.
class GateBuilder : public CBuilder {
public:
    long GetNumSectors() override { return 0; }
    void PrepareToBuild() override {}
    OSErr Build(CSectorizer*) override { return noErr; }
    OSType GetImageFileType() override { return 'test'; }
    OSErr BuildToSharedQueue(LXSharedQueue*) override {
        int now = ++fRunning;
        fMostAtOnce = std::max(fMostAtOnce.load(), now);
        ++fStarted;
        auto deadline = std::chrono::steady_clock::now() + threadtest::kPatience;
        while (!fOpen && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        --fRunning;
        ++fFinished;
        return fResult;
    }

    std::atomic<bool> fOpen{false};
    std::atomic<int> fRunning{0}, fMostAtOnce{0}, fStarted{0}, fFinished{0};
    OSErr fResult = noErr;
};

class BareContent : public CTrackData {
public:
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
};

using BuildThreadTest = ContentsTest;

TEST_F(BuildThreadTest, ANewBuildWaitsForThePreviousOneToLeaveTheBuilder) {
    const SInt32 threadsBefore = threadtest::LiveThreads();
    GateBuilder builder;
    BareContent content;
    content.CreateBuildThread(&builder)->Resume();
    ASSERT_TRUE(threadtest::WaitUntil([&] { return builder.fStarted == 1; }));

    std::atomic<bool> made{false};
    threadtest::StartThread([&] {
        content.CreateBuildThread(&builder)->Resume();
        made = true;
    });
    // While the first build runs, the second is not even made.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_FALSE(made);
        LXThreadYield();
    }
    builder.fOpen = true;
    EXPECT_TRUE(threadtest::WaitUntil([&] { return made && builder.fFinished == 2; }));
    EXPECT_EQ(builder.fMostAtOnce, 1);
    // A build thread tells the content when it has gone, so the content and
    // the builder must outlive it.
    EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::LiveThreads() == threadsBefore; }));
}

TEST_F(BuildThreadTest, AFailedBuildEndsItsCrewWithItsError) {
    GateBuilder builder;
    builder.fOpen = true;
    builder.fResult = -36;
    BareContent content;
    CThreadController* previous = CThreadController::cDefaultController;
    CThreadController crew(LXThread::Group::kFreeLevel);
    crew.MakeDefaultController();
    content.CreateBuildThread(&builder)->Resume();
    EXPECT_TRUE(threadtest::WaitUntil([&] { return builder.fFinished == 1 && crew.GetCount() == 0; }));
    EXPECT_EQ(crew.GetKillCode(), -36);
    CThreadController::cDefaultController = previous;
}

} // namespace
