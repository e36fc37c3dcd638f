// Crews: controllers that own their threads, and the program's thread class.
#include "ThreadTestSupport.h"

#include "src/foundation/threads/CThread.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThreadController.h"
#include "src/foundation/threads/TXControllerAutoPtr.h"

#include <atomic>
#include <functional>
#include <vector>

namespace {

using namespace threadtest;

using ThreadCrew = ThreadFixture;

// A crew member whose work is a lambda; it reports its result as the
// program's thread classes do, through its error.
class Member : public CThread {
public:
    // A member made without a controller joins the default one: the first test passes none,
    // installs a default controller, and then finds both members in its count. The thread does
    // nothing until Resume() is called.
    explicit Member(std::function<SInt32()> work, CThreadController* controller = nullptr)
        : CThread(0, controller, true, false), fWork(std::move(work)) {}
    // The value returned by the work decides what happens to the crew: -36 ends it with that kill
    // code, 1 lets the others run on, and 0 from the crew's main thread ends it with 0. If the
    // work throws, SetError() is skipped and the exception goes on to the caller.
    void RunExceptionSafe() override { SetError(fWork()); }
    SInt32 ID() const { return GetThread()->GetID(); }

private:
    std::function<SInt32()> fWork;
};

// There is no return statement because the loop is left only by the exception that LXThreadSleep()
// throws when a kill is delivered. Work built on this ends only when something kills its thread.
SInt32 WaitForKill() {
    for (;;)
        LXThreadSleep(1);
}

// The main thread's loop while a crew works.
bool RunCrew(LXThreadController& controller) {
    // Either condition ends the wait. A crew that is being killed has left kActive although
    // threads may still be counted, and a crew whose threads have all ended may have a count of 0
    // first.
    return WaitUntil(
        [&] { return !(controller.GetState() == LXThreadController::kActive && controller.GetCount() > 0); });
}

class CrewController : public CThreadController {
public:
    // The flag is held by reference and written as the controller dies, so it must outlive the
    // controller. The tests declare it first for that reason.
    CrewController(std::atomic<bool>& died) : CThreadController(LXThread::Group::kFreeLevel), fDied(died) {}
    // The tests watch this flag because a controller that deletes itself can no longer be asked
    // for its state through the pointer.
    void ControllerDied() override { fDied = true; }

private:
    std::atomic<bool>& fDied;
};

TEST_F(ThreadCrew, AReaderFailureEndsTheCrewWithItsCode) {
    std::atomic<bool> died{false};
    auto* controller = new CrewController(died);
    // This must come before the members are made, since they name no controller and would
    // otherwise not be counted here.
    controller->MakeDefaultController();
    EXPECT_EQ(CThreadController::GetDefaultController(), controller);
    auto* writer = new Member(WaitForKill);
    auto* reader = new Member([] { return SInt32(-36); });
    // The IDs are taken before Resume(). Once a thread runs it may end at any time, and its member
    // object must not be used after that; an ID can still be checked with Ended().
    SInt32 writerID = writer->ID(), readerID = reader->ID();
    // The member made first is the crew's main thread, so the order of the two new expressions
    // matters.
    EXPECT_EQ(controller->GetMainThreadID(), writerID);
    EXPECT_EQ(controller->GetCount(), 2);
    writer->Resume();
    reader->Resume();
    ASSERT_TRUE(RunCrew(*controller));
    // The kill code is read before DeleteSelf(), after which the controller may be gone at any
    // yield.
    EXPECT_EQ(controller->GetKillCode(), -36);
    controller->DeleteSelf();
    EXPECT_TRUE(Ended(writerID));
    EXPECT_TRUE(Ended(readerID));
    // The deferred kill still queued ends the controller at the next yield.
    ASSERT_TRUE(WaitUntil([&] { return died.load(); }));
    // A dying default controller takes itself out of that role, so a thread made later cannot join
    // a controller that no longer exists.
    EXPECT_EQ(CThreadController::GetDefaultController(), nullptr);
}

TEST_F(ThreadCrew, AWriterEndingNormallyEndsTheCrewWithZero) {
    std::atomic<bool> died{false};
    auto* controller = new CrewController(died);
    controller->MakeDefaultController();
    // Being made first, the writer is the crew's main thread. Its end with 0 is enough to end a
    // reader that would wait forever.
    auto* writer = new Member([] { return SInt32(0); });
    auto* reader = new Member(WaitForKill);
    SInt32 readerID = reader->ID();
    reader->Resume();
    writer->Resume();
    ASSERT_TRUE(RunCrew(*controller));
    EXPECT_EQ(controller->GetKillCode(), 0);
    controller->DeleteSelf();
    EXPECT_TRUE(Ended(readerID));
    ASSERT_TRUE(WaitUntil([&] { return died.load(); }));
}

TEST_F(ThreadCrew, TheSilentCodeOfAnotherThreadLeavesTheCrewRunning) {
    CThreadController controller(LXThread::Group::kFreeLevel);
    std::atomic<bool> finish{false};
    // The writer is the crew's main thread and stays alive until finish is set, so before that
    // only the reader's code could end the crew.
    auto* writer = new Member(
        [&] {
            while (!finish)
                LXThreadSleep(1);
            return SInt32(0);
        },
        &controller);
    auto* reader = new Member([] { return SInt32(1); }, &controller);
    SInt32 readerID = reader->ID();
    writer->Resume();
    reader->Resume();
    ASSERT_TRUE(WaitUntil([&] { return Ended(readerID); }));
    // These yields give a deferred kill the chance to run, had the reader's code 1 queued one.
    // Only then does a state of kActive prove anything.
    for (int i = 0; i < 10; ++i)
        LXThreadYield();
    EXPECT_EQ(controller.GetState(), LXThreadController::kActive);
    // The ended reader has left the count, 2 - 1 = 1, while the writer still runs.
    EXPECT_EQ(controller.GetCount(), 1);
    finish = true;
    ASSERT_TRUE(RunCrew(controller));
    EXPECT_EQ(controller.GetKillCode(), 0);
    LXThreadYield(); // the deferred kill finds nothing left
    EXPECT_EQ(controller.GetState(), LXThreadController::kDead);
}

TEST_F(ThreadCrew, AFailureThrownInTheWorkBecomesTheThreadsError) {
    CThreadController controller(LXThread::Group::kFreeLevel);
    struct Thrower : CThread {
        explicit Thrower(CThreadController* c) : CThread(0, c, true, false) {}
        // Nothing calls SetError() here. The code of the exception leaving the body becomes the
        // thread's error, and so reaches GetKillCode() just as a returned -36 does.
        void RunExceptionSafe() override { LException::Throw(-128); }
    };
    // Made first so that it is the crew's main thread; the failure then comes from another member.
    auto* first = new Member(WaitForKill, &controller);
    auto* thrower = new Thrower(&controller);
    first->Resume();
    thrower->Resume();
    ASSERT_TRUE(RunCrew(controller));
    EXPECT_EQ(controller.GetKillCode(), -128);
    controller.KillAllThreads();
    // The controller is on the stack, so the test stays here until it is dead before leaving the
    // scope.
    ASSERT_TRUE(WaitUntil([&] { return controller.GetState() == LXThreadController::kDead; }));
}

TEST_F(ThreadCrew, DeleteSelfKillsTheCrewAndTheController) {
    std::atomic<bool> died{false};
    auto* controller = new CrewController(died);
    auto* a = new Member(WaitForKill, controller);
    auto* b = new Member(WaitForKill, controller);
    SInt32 ids[] = {a->ID(), b->ID()};
    a->Resume();
    b->Resume();
    EXPECT_EQ(controller->GetThreadState(ids[0]) != 0, true);
    controller->DeleteSelf();
    // The flag is read without a wait: with no deferred kill queued, the controller has died by
    // the time DeleteSelf() returns.
    EXPECT_TRUE(died);
    EXPECT_TRUE(Ended(ids[0]) && Ended(ids[1]));
}

// A member that starts one more thread of the crew on its way out (as a disc
// reader starts its builder): that thread ends without running its body, so
// nothing of the crew outlives the kill (the write then frees the buffers
// the builder fills).
TEST_F(ThreadCrew, AThreadStartedWhileTheCrewIsKilledEndsWithoutRunning) {
    std::atomic<bool> died{false};
    std::atomic<SInt32> lateID{0};
    std::atomic<bool> lateRunning{false};
    auto* controller = new CrewController(died);
    auto* starter = new Member(
        [&]() -> SInt32 {
            try {
                return WaitForKill();
            } catch (...) {
                auto* late = new Member(
                    [&] {
                        lateRunning = true;
                        return WaitForKill();
                    },
                    controller);
                lateID = late->ID();
                late->Resume();
                // Rethrowing lets the kill go on and end the starter with its error.
                throw;
            }
        },
        controller);
    SInt32 starterID = starter->ID();
    starter->Resume();
    // Sleeping means that the starter is inside its try block. A thread killed before it ran would
    // never run its body, and the late thread would never be made.
    ASSERT_TRUE(WaitUntil([&] { return LXThread::FindThreadByID(starterID)->GetState() == LXThread::kSleeping; }));
    controller->DeleteSelf();
    EXPECT_TRUE(died);
    // Proves that the catch block ran; without this, the checks on the late thread would have no
    // thread to speak of.
    ASSERT_NE(lateID.load(), 0);
    EXPECT_TRUE(Ended(starterID));
    EXPECT_TRUE(WaitUntil([&] { return Ended(lateID); })) << "a thread of the killed crew still runs";
    EXPECT_FALSE(lateRunning);
}

// Destroyed while its deferred kill is still queued: the kill is finished at
// once and the queued request withdrawn, never reaching the dead controller.
TEST_F(ThreadCrew, AControllerDestroyedWhileKillingFinishesTheKill) {
    auto* controller = new CThreadController(LXThread::Group::kFreeLevel);
    auto* worker = new Member(WaitForKill, controller);
    auto* failing = new Member([] { return SInt32(-36); }, controller);
    SInt32 workerID = worker->ID(), failingID = failing->ID();
    worker->Resume();
    failing->Resume();
    // No yield of the main thread: the deferred kill stays queued.
    ASSERT_TRUE(SpinUntil([&] { return Ended(failingID); }));
    // The failing member's end has already moved the controller to kKilling, but the rest of the
    // kill waits for the main thread to yield.
    EXPECT_EQ(controller->GetState(), LXThreadController::kKilling);
    EXPECT_NE(LXMainThreadSwitcher::sRequests, nullptr);
    EXPECT_NO_THROW(delete controller);
    EXPECT_TRUE(Ended(workerID));
    // The list must be empty before the yield below, which would otherwise run the request on a
    // deleted controller.
    EXPECT_EQ(LXMainThreadSwitcher::sRequests, nullptr);
    LXThreadYield();
}

TEST_F(ThreadCrew, ACrewOfOneFromAFunction) {
    // Static because a lambda passed as a plain function cannot capture a local. It is set to 0
    // below so that a repeated run in the same process starts afresh.
    static std::atomic<int> calls{0};
    calls = 0;
    int step = 2;
    LXThreadController controller([](void* step) { calls += *static_cast<int*>(step); }, &step, 1);
    // The thread may already have ended by now, so both 0 and 1 are right.
    EXPECT_EQ(controller.GetCount() <= 1, true);
    ASSERT_TRUE(RunCrew(controller));
    // One run with a step of 2 gives 2; a second run would give 4.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(controller.GetKillCode(), 0);
}

TEST_F(ThreadCrew, OnlyLiveThreadsJoinASet) {
    LXThreadSet set(1);
    SInt32 a = StartThread([] { WaitForKill(); }, LXThread::Group::kFreeLevel, false);
    SInt32 b = StartThread([] { WaitForKill(); }, LXThread::Group::kFreeLevel, false);
    EXPECT_FALSE(set.AddThreadID(999999));
    EXPECT_TRUE(set.AddThreadID(a));
    EXPECT_FALSE(set.AddThreadID(a));
    EXPECT_TRUE(set.AddThreadID(b)); // grows
    EXPECT_EQ(set.GetCount(), 2);
    // Positions count from 1 in the order of adding, and a position past the end gives 0.
    EXPECT_EQ(set.GetThreadID(1), a);
    EXPECT_EQ(set.GetThreadID(2), b);
    EXPECT_EQ(set.GetThreadID(3), 0);
    ASSERT_TRUE(WaitUntil([&] { return set.GetThreadState(a) == LXThread::kSuspended; }));
    EXPECT_EQ(set.GetThreadGroup(a), LXThread::Group::kFreeLevel);
    // An ID that is not in the set is no failure: its state is 0, and resuming or deleting it
    // returns 1.
    EXPECT_EQ(set.GetThreadState(999999), 0);
    EXPECT_EQ(set.ResumeThread(999999), 1);
    EXPECT_EQ(set.DeleteThread(999999, 1, true), 1);
    LXThread::EnterCritical();
    LXThread::EnterCritical();
    // Inside the two nested critical sections both deletes are refused with -619 and the threads
    // stay in the set. After the matching exits the same call succeeds and empties it.
    EXPECT_EQ(set.DeleteAllThreads(1, true), -619);
    EXPECT_EQ(set.DeleteThread(a, 1, true), -619);
    LXThread::ExitCritical();
    LXThread::ExitCritical();
    EXPECT_EQ(set.DeleteAllThreads(1, true), noErr);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_TRUE(Ended(a) && Ended(b));
}

TEST_F(ThreadCrew, AnAutoPointerDeletesItsController) {
    std::atomic<bool> died{false};
    SInt32 id;
    {
        TXControllerAutoPtr<CrewController> controller(new CrewController(died));
        // The member's pointer is not kept; the thread is found again by its ID, which also serves
        // the check after the block.
        id = (new Member(WaitForKill, controller.get()))->ID();
        LXThread::FindThreadByID(id)->Resume();
    }
    // Leaving the block destroyed the pointer, and the controller and its thread were gone before
    // this line, so no wait is needed.
    EXPECT_TRUE(died);
    EXPECT_TRUE(Ended(id));
}

} // namespace
