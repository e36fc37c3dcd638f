// The application object: its helpers, the passes of its event loop, chores,
// idle time, quitting and its own commands.
#include "src/framework/core/CApplication.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/core/CChore.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CWindow.h"
#include "carbon/windows/Sheets.h"
#include "src/framework/core/CError.h"
#include "src/foundation/messages/CACurs.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/core/CTask.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/foundation/threads/ThreadTestSupport.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "tests/support/AlertRecorder.h"

#include <atomic>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// The largest signed 32-bit value. Urgent chores are handed this as their starting sleep time, and
// the worker test uses it for a wait that must be cut short from outside.
constexpr long kNoLimit = 0x7FFFFFFF;

// Counts what the loop asks of the application.
class TestApplication : public CApplication {
public:
    void CreateDocument() override { ++documentsMade; }
    // Counts only a call that turns gInBackground from false to true, so a repeated suspend that
    // finds the application already behind adds nothing. Resume counts the opposite change in the
    // same way.
    void Suspend() override {
        bool was = gInBackground;
        CApplication::Suspend();
        if (!was && gInBackground) ++suspends;
    }
    void Resume() override {
        bool was = gInBackground;
        CApplication::Resume();
        if (was && !gInBackground) ++resumes;
    }
    int documentsMade = 0;
    int suspends = 0;
    int resumes = 0;
};

// A chore that runs a function and notes that it ran.
class FunctionChore : public CChore {
public:
    // An empty body and a null log are both allowed. A log that is given must outlive the chore,
    // because the destructor still writes to it.
    explicit FunctionChore(std::function<void(long*)> body, std::vector<std::string>* log = nullptr,
                           std::string name = {})
        : fBody(std::move(body)), fLog(log), fName(std::move(name)) {}
    // The "~" entry shows when the chore is deleted, so a test can check both that it happened and
    // where it fell among the other chores.
    ~FunctionChore() override {
        if (fLog) fLog->push_back("~" + fName);
    }
    void Perform(long* maxSleep) override {
        // The name goes into the log before the body runs, so a body that throws still leaves its
        // entry.
        if (fLog) fLog->push_back(fName);
        if (fBody) fBody(maxSleep);
    }

private:
    std::function<void(long*)> fBody;
    std::vector<std::string>* fLog;
    std::string fName;
};

// A member of the chain that asks to be given time sooner.
class Dawdler : public CBureaucrat {
public:
    Dawdler(CBureaucrat* supervisor, long wanted) : CBureaucrat(supervisor), fWanted(wanted) {}
    // Overwrites the sleep time without comparing it with the value already there.
    void Dawdle(long* maxSleep) override { *maxSleep = fWanted; }

private:
    long fWanted;
};

class ApplicationTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // The resource file has to be open before IApplication runs, since start-up throws
        // resNotFound without it.
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        // The policy and the observer are members of the fixture and are installed by address, so
        // TearDown takes both out again before the fixture goes.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<TestApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
    }
    void TearDown() override {
        // The application goes first, while its resource file, the policy and the observer are all
        // still in place; the rest is undone after it.
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<TestApplication> fApplication;
};

TEST_F(ApplicationTest, StartUpMakesEveryHelperFromTheBundle) {
    EXPECT_EQ(gApplication, fApplication.get());
    // No pane has become the gopher yet, so commands start at the application itself.
    EXPECT_EQ(gGopher, fApplication.get());
    EXPECT_NE(fApplication->GetSwitchboard(), nullptr);
    EXPECT_NE(gDesktop, nullptr);
    EXPECT_NE(gBartender, nullptr);
    EXPECT_NE(gError, nullptr);
    EXPECT_NE(gIBeamCursor, nullptr);
    EXPECT_NE(gWatchCursor, nullptr);
    // The texts the framework names by number are in the bundle too.
    for (short list : {128, 129, 130, 131})
        EXPECT_NE(GetResource('STR#', list), nullptr) << list;
}

TEST_F(ApplicationTest, AMissingRequiredResourceStopsStartUp) {
    // The fixture's application is destroyed while its resources are still open, and before a
    // second one is made, since gApplication can name only one.
    fApplication.reset();
    CloseResFile(fResources);
    fResources = -1;
    TestApplication bare;
    try {
        bare.IApplication(50, 102400, 102400, 102400);
        // Reached only if start-up returns normally; without this line a start-up that threw
        // nothing would pass.
        ADD_FAILURE() << "started without its resources";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), resNotFound);
    }
    // Opened again so that TearDown has a valid file to close.
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
}

TEST_F(ApplicationTest, IdleTimeSleepsAsLongAsTheLeastPatientAsks) {
    EventRecord null{};
    fApplication->Idle(&null);
    EXPECT_EQ(gSleepTime, CApplication::cMaxSleepTime);

    // Once it is the gopher, the pane is part of the chain that Idle asks, and its 30 ticks
    // replace the maximum.
    Dawdler pane(fApplication.get(), 30);
    ASSERT_TRUE(pane.BecomeGopher(true));
    fApplication->Idle(&null);
    EXPECT_EQ(gSleepTime, 30);

    // The chore asks for 12 ticks against the pane's 30, and the shorter wait must win.
    FunctionChore chore([](long* sleep) { *sleep = 12; });
    fApplication->AssignIdleChore(&chore);
    EXPECT_EQ(gSleepTime, 0) << "a new idle chore ends the next wait at once";
    fApplication->Idle(&null);
    EXPECT_EQ(gSleepTime, 12);
    // The chore lives on the stack and the application outlives the test body, so it must be off
    // the idle list before it is destroyed.
    fApplication->CancelIdleChore(&chore);
}

TEST_F(ApplicationTest, AnIdleChoreThatCancelsItselfLeavesTheWalkWhole) {
    std::vector<std::string> log;
    FunctionChore* first = nullptr;
    FunctionChore second(nullptr, &log, "second");
    // The lambda captures the pointer by reference, because the chore's address is known only
    // after this assignment; by the time the chore runs, it is set.
    first = new FunctionChore([&](long*) { fApplication->CancelIdleChore(first); }, &log, "first");
    fApplication->AssignIdleChore(first);
    fApplication->AssignIdleChore(&second);
    EventRecord null{};
    fApplication->Idle(&null);
    fApplication->Idle(&null);
    // The first pass runs "first", which removes itself, and then "second"; the next pass runs
    // "second" alone. A walk that lost its place at the removal would miss "second" in the first
    // pass.
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "second"}));
    // Cancelling an idle chore does not delete it, so the test still owns it. Urgent chores
    // differ: the application deletes those once they have run.
    delete first;
    fApplication->CancelIdleChore(&second);
}

TEST_F(ApplicationTest, UrgentChoresRunAfterTheEventInOrderAndThoseTheyAssignToo) {
    std::vector<std::string> log;
    fApplication->AssignUrgentChore(new FunctionChore(
        [&](long* sleep) {
            EXPECT_EQ(*sleep, kNoLimit);
            // Assigned while the queue is being run, this chore goes behind "second" but still
            // runs in the same pass. Each chore is deleted before the next one starts, which gives
            // the pairs in the expected log.
            fApplication->AssignUrgentChore(new FunctionChore(nullptr, &log, "assigned"));
        },
        &log, "first"));
    fApplication->AssignUrgentChore(new FunctionChore(nullptr, &log, "second"));
    fApplication->Process1Event();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "~first", "second", "~second", "assigned", "~assigned"}));
}

TEST_F(ApplicationTest, AThrowingUrgentChoreIsDeletedAndTheRestRunNextPass) {
    std::vector<std::string> log;
    fApplication->AssignUrgentChore(
        new FunctionChore([](long*) { LException::Throw(-36); }, &log, "throws"));
    fApplication->AssignUrgentChore(new FunctionChore(nullptr, &log, "later"));
    // The exception leaves Process1Event, but only after the chore that threw has been deleted.
    // "later" stays queued, and the next pass runs it without running "throws" again.
    EXPECT_THROW(fApplication->Process1Event(), LException);
    EXPECT_EQ(log, (std::vector<std::string>{"throws", "~throws"}));
    fApplication->Process1Event();
    EXPECT_EQ(log, (std::vector<std::string>{"throws", "~throws", "later", "~later"}));
}

TEST_F(ApplicationTest, AQuietPassWaitsTheFullSleepTime) {
    gSleepTime = CApplication::cMaxSleepTime;
    UInt32 before = TickCount();
    fApplication->Process1Event();
    // The match can be exact because the fixture's clock is virtual: time moves on by just the
    // ticks that are waited.
    EXPECT_EQ(TickCount() - before, UInt32(CApplication::cMaxSleepTime));
    EXPECT_EQ(gSleepTime, CApplication::cMaxSleepTime) << "idle time set the next wait";
}

// With Apple events the open-application event asks for the new document
// (AppScriptingTest), not the start-up action.
TEST_F(ApplicationTest, StartUpFlushesAllButDiskEventsAndLeavesTheNewDocumentToTheOpenEvent) {
    PostEvent(keyDown, 'a');
    PostEvent(diskEvt, 0);
    fApplication->StartUpAction(0);
    EXPECT_EQ(fApplication->documentsMade, 0);
    // Drain empties the queue, so what it returns is what the flush spared: the disk event without
    // the key press posted before it.
    std::vector<EventRecord> left = Drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].what, diskEvt);
}

TEST_F(ApplicationTest, GoingBehindAndComingBackSuspendsAndResumesOnce) {
    ASSERT_EQ(HeadlessPresenter::SetApplicationActive(false), noErr);
    EXPECT_TRUE(gInBackground);
    // Going behind does not change the gopher.
    EXPECT_EQ(gGopher, fApplication.get());
    // Deactivating a second time must not count as another suspend, which is why the total below
    // stays at 1.
    ASSERT_EQ(HeadlessPresenter::SetApplicationActive(false), noErr);
    ASSERT_EQ(HeadlessPresenter::SetApplicationActive(true), noErr);
    EXPECT_FALSE(gInBackground);
    EXPECT_EQ(fApplication->suspends, 1);
    EXPECT_EQ(fApplication->resumes, 1);
}

// The system window comes and goes during a pass, as it would while an event
// is handled.
TEST_F(ApplicationTest, ASystemWindowInFrontSuspendsOnceAndItsGoingResumes) {
    WindowRef system = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 200, 300});
    // A negative window kind marks a window as belonging to the system and not to the application.
    SetWindowKind(system, -1);
    fApplication->AssignUrgentChore(new FunctionChore([&](long*) { ShowWindow(system); }));
    fApplication->Process1Event();
    // The window appeared after this pass had waited for its event. A zero sleep time makes the
    // next pass start at once, and the suspend is checked only after that one.
    EXPECT_EQ(gSleepTime, 0);
    fApplication->Process1Event();
    EXPECT_EQ(fApplication->suspends, 1);
    EXPECT_TRUE(gInBackground);
    // Going away takes two passes as well: the chore disposes of the window in the first, and the
    // resume is checked after the second.
    fApplication->AssignUrgentChore(new FunctionChore([&](long*) { DisposeWindow(system); }));
    fApplication->Process1Event();
    fApplication->Process1Event();
    EXPECT_EQ(fApplication->resumes, 1);
    EXPECT_FALSE(gInBackground);
}

// One undoable task: Undo and Redo alternate.
class CountingTask : public CTask {
public:
    explicit CountingTask(std::vector<std::string>* log) : CTask(1), fLog(log) {}
    // The entry shows when the application gives the task up, since the test itself never deletes
    // one.
    ~CountingTask() override { fLog->push_back("deleted"); }
    void Undo() override { fLog->push_back("undo"); }
    void Redo() override { fLog->push_back("redo"); }

private:
    std::vector<std::string>* fLog;
};

TEST_F(ApplicationTest, UndoAlternatesAndANewTaskReplacesTheLast) {
    std::vector<std::string> log;
    auto* task = new CountingTask(&log);
    // Hands the task to the application, which keeps it as the last one done. The first Undo
    // command then calls Undo, and the second calls Redo on the same task.
    fApplication->NotifyClean(task);
    fApplication->DoCommand(kUndoCommand);
    fApplication->DoCommand(kUndoCommand);
    EXPECT_EQ(log, (std::vector<std::string>{"undo", "redo"}));
    fApplication->NotifyClean(task);
    EXPECT_EQ(log.size(), 2u) << "the same task again is kept, not deleted";
    // A different task pushes out the old one, which is deleted and brings the log to three
    // entries.
    fApplication->NotifyClean(new CountingTask(&log));
    EXPECT_EQ(log.back(), "deleted");
    // Null drops the last task without putting another in its place, making the fourth entry. It
    // also ensures that no task outlives the log its destructor writes to.
    fApplication->NotifyClean(nullptr);
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ApplicationTest, AnUnhandledCommandStopsAtTheTopOfTheChain) {
    Dawdler pane(fApplication.get(), kNoLimit);
    pane.DoCommand(-(65536L * 3 + 9));
    // Neither the negative number above nor this unused positive one makes a document.
    // kNewCommand, sent through the same pane, does, so commands really travel up from the pane to
    // the application.
    pane.DoCommand(4242);
    EXPECT_EQ(fApplication->documentsMade, 0);
    pane.DoCommand(kNewCommand);
    EXPECT_EQ(fApplication->documentsMade, 1);
}

TEST_F(ApplicationTest, AForeignExceptionIsShownAndTheLoopGoesOn) {
    int passes = 0;
    class Thrower : public LPeriodical {
    public:
        // Puts the object among those given time in each pass, so SpendTime is called without any
        // event being posted.
        explicit Thrower(int* passes) : fPasses(passes) { StartRepeating(); }
        void SpendTime(const EventRecord&) override {
            ++*fPasses;
            if (*fPasses == 1) throw std::runtime_error("not ours");
            if (*fPasses == 2) LException::Throw(-36);
            // The third call is the only way out of Run; the two before it throw, and the loop has
            // to survive both.
            gApplication->Quit();
        }

    private:
        int* fPasses;
    } thrower(&passes);
    fApplication->SetStartupNewDocument(false);
    fApplication->Run();
    EXPECT_EQ(passes, 3);
    EXPECT_EQ(fApplication->GetPhase(), CApplication::kPhaseStopped);
    ASSERT_EQ(fAlerts.shown.size(), 2u);
    for (const AlertRequest& alert : fAlerts.shown)
        EXPECT_EQ(alert.alertID, 251);
    // A std::runtime_error carries no error number, so its alert shows -50. An LException shows
    // its own code, here -36.
    EXPECT_NE(fAlerts.shown[0].texts.at(1).find("-50"), std::string::npos);
    EXPECT_NE(fAlerts.shown[1].texts.at(1).find("-36"), std::string::npos);
}

// Our help items follow the system's own; the first of ours reads the
// list's first entry, and an entry "#n" is command n.
TEST_F(ApplicationTest, OurHelpItemsFollowTheSystemsAndANumberedEntryIsACommand) {
    TempResourceFile extra;
    extra.AddStringList(29000, {"#2", "#4242"});
    MenuRef help = nullptr;
    MenuItemIndex firstCustom = 0;
    ASSERT_EQ(HMGetHelpMenu(&help, &firstCustom), noErr);
    UInt16 before = CountMenuItems(help);
    fApplication->SetUpHelpMenu(3, 29000);
    EXPECT_EQ(CountMenuItems(help), before + 7) << "the Edit menu's seven items were appended";
    // Menu items count from 1, so the first added item stands at before + 1. Its command comes
    // from the entry "#2" and ends in CreateDocument.
    long command = gBartender->FindCmdNumber(kHMHelpMenuID, MenuItemIndex(before + 1));
    gGopher->DoCommand(command);
    EXPECT_EQ(fApplication->documentsMade, 1);
    // The next command number belongs to the second entry, "#4242", which nothing handles, so the
    // count of documents stays at 1.
    gGopher->DoCommand(command + 1);
    EXPECT_EQ(fApplication->documentsMade, 1);
    EXPECT_THROW(fApplication->SetUpHelpMenu(29999, 29000), LException);
}

// A worker that needs the main thread must not wait for the event wait to
// run out: on the real clock a wait of 0x7FFFFFFF ticks would outlast the
// test's time-out.
TEST_F(ApplicationTest, AWorkersRequestEndsTheEventWaitAtOnce) {
    OSStatus err = LXThread::Init();
    ASSERT_TRUE(err == noErr || err == paramErr);
    // Null selects the real clock; on the virtual one a long wait could pass without taking any
    // time, and the test would prove nothing.
    SetCurrentClock(nullptr);
    std::atomic<bool> served{false};
    SInt32 id = threadtest::StartThread([&] {
        RunOnMainThread([&] {
            served = true;
            gSleepTime = 0; // the rest of this pass does not wait
            return SInt32(0);
        });
    });
    while (!served) {
        // Set again before every pass, because a pass changes the sleep time; each wait must be
        // one that only the worker's request can end.
        gSleepTime = kNoLimit;
        fApplication->Process1Event();
    }
    EXPECT_TRUE(threadtest::WaitUntil([&] { return threadtest::Ended(id); }));
    // One more pass joins the ended worker.
    gSleepTime = 0;
    fApplication->Process1Event();
    // The fixture's clock is put back before TearDown runs.
    SetCurrentClock(&fClock);
}

// A document: one window, and a say on whether it closes.
class Document : public CDirector {
public:
    Document(std::vector<std::string>* asked, std::string name, bool agrees)
        : CDirector(gApplication), fAsked(asked), fName(std::move(name)), fAgrees(agrees) {
        WindowRef ref = nullptr;
        Rect bounds{100, 100, 300, 400};
        CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute, &bounds, &ref);
        auto* window = new CWindow;
        window->IWindowFromRef(ref, false, gDesktop, this);
        SetWindow(window);
        // Selecting brings the window to the front, so the document made last is the front one.
        window->Select();
    }
    bool Close(bool quitting) override {
        fAsked->push_back(fName);
        // A document that refuses never reaches CDirector::Close, so it and its window stay; the
        // name has been noted by then either way.
        return fAgrees && CDirector::Close(quitting);
    }

private:
    std::vector<std::string>* fAsked;
    std::string fName;
    bool fAgrees;
};

TEST_F(ApplicationTest, QuittingAsksTheFrontDocumentFirstAndStopsAtARefusal) {
    std::vector<std::string> asked;
    new Document(&asked, "back", false);
    new Document(&asked, "front", true);
    EXPECT_FALSE(fApplication->Quit());
    // "front" is asked first, agrees and closes; "back" then refuses, which makes Quit return
    // false and leaves the application running.
    EXPECT_EQ(asked, (std::vector<std::string>{"front", "back"}));
    EXPECT_TRUE(fApplication->IsRunning());
    EXPECT_EQ(gDesktop->GetNumWindows(), 2) << "the refusing document's and the clipboard's hidden one";
}

TEST_F(ApplicationTest, QuittingUnderASheetOnlyBeeps) {
    std::vector<std::string> asked;
    auto* document = new Document(&asked, "document", true);
    // The sheet belongs to a director of its own under the document's.
    auto* sheetDirector = new CDirector(document);
    WindowRef sheetRef = NewWindow(kSheetWindowClass, 0, Rect{120, 120, 200, 300});
    auto* sheet = new CWindow;
    sheet->IWindowFromRef(sheetRef, false, gDesktop, sheetDirector);
    sheetDirector->SetWindow(sheet);
    sheet->SetSheetWindowParent(document->GetWindow());
    sheet->Select();
    UInt32 beeps = HeadlessPresenter::BeepCount();
    fApplication->DoCommand(kQuitCommand);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 1);
    // The sheet stops the command before any document is asked, so nothing has been closed when
    // the beep sounds.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(fApplication->IsRunning());
    EXPECT_EQ(gDesktop->GetNumWindows(), 3) << "the document's, its sheet and the clipboard's hidden one";
}

} // namespace
