// Every thread of the program: the main thread and the workers. The threads
// are preemptive POSIX threads, but each belongs to a group and the exclusive
// groups (2..5) admit one thread at a time. The main thread lives in group 2,
// the task level, so worker code at task level runs only while the main
// thread has yielded and may touch what the main thread touches. Group 1, the
// free level, excludes nobody: blocking calls run there.
//
// One recursive critical lock guards every thread, group, request, queue and
// thread set; every wait of the library releases it completely. Threads change
// each other's state only by requests that the target carries out at its next
// yield.
//
// Operations that yield the calling thread (PushGroup, PopGroup, UnlockGroup,
// Suspend and Sleep on itself, Delete) refuse with -619 when the caller holds
// the critical lock twice or more; when it holds it once they return with it
// released; otherwise they take and release it themselves.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXLowThreadRef.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <cstdint>

class LXThreadSet;

class LXThread {
public:
    // The six groups; codes 0 and 1 exclude nobody, 2..5 one thread at a time.
    class Group {
    public:
        using Code = SInt32;
        static constexpr Code kFreeLevel = 1;
        static constexpr Code kTaskLevel = 2;
        static constexpr Code kLastGroup = 5;

        static bool IsExclusive(Code code) { return code >= kTaskLevel && code <= kLastGroup; }

        // Takes the turn for the thread (under the critical lock, which the
        // wait releases). Waiters take the turn in the order they came.
        void Wait(LXThread* thread);
        // Gives the turn up and hands it to the preferred waiter when there is
        // one, else to the longest waiting.
        void Signal(LXThread* preferred);
        bool IsBusy() const { return fBusy; }
        SInt32 Waiters() const { return fWaiters; }

    private:
        friend class LXThread;
        void Append(LXThread* thread);
        void Unlink(LXThread* thread);
        bool HasWaiter(LXThread* thread) const;

        Code fCode = 0;
        SInt32 fWaiters = 0;
        bool fBusy = false;
        // Threads waiting for the turn, oldest first, linked through fNextWaiter.
        LXThread* fFirstWaiter = nullptr;
        LXThread* fLastWaiter = nullptr;
        // The waiter the turn was handed to; nobody else may take it meanwhile.
        LXThread* fChosen = nullptr;
    };

    class Runner;
    struct Globals;

    struct Priority {
        bool high = false;
        SInt32 percent = 100; // 1..100
        bool operator==(const Priority&) const = default;
    };

    // An exited thread that the main thread still has to join.
    struct DeletedToJoin {
        DeletedToJoin* next;
        LXLowThreadRef thread;

        static DeletedToJoin* sList;
        static void PerformJoins();
    };

    enum State : SInt32 {
        kNew = 1,
        kRunning = 2,
        kWaitingForTurn = 3,
        kWaitingOnCondition = 4,
        kSleeping = 5,
        kSuspended = 6,
        kExiting = 7
    };

    static constexpr OSStatus kMisuseErr = -619;
    static constexpr SInt32 kMainThreadID = 1;
    static constexpr SInt32 kFirstWorkerID = 10;
    static constexpr SInt32 kIDBuckets = 1009;
    static constexpr SInt32 kGroupStackSize = 64;
    static constexpr SInt32 kAllThreadsCapacity = 2048;
    // The value the thread entry returns when its thread could not exit.
    static constexpr std::uintptr_t kExitRefused = 0x1337DEAD;
    // How often a deleter breaks the blocking I/O of its target.
    static constexpr SInt64 kCancelIOIntervalNanos = 50000000;

    // Null until Init.
    static Globals* sGlo;

    // Sets the library up on the calling thread, which becomes the main
    // thread: 0, -50 when called twice, -108 when out of memory.
    static OSStatus Init();
    // The live thread with that ID, or null (also before Init).
    static LXThread* FindThreadByID(SInt32 id);
    // The calling thread's object; null outside the library's threads.
    static LXThread* GetCurrentThread();
    static LXThread* GetMainThread();

    static void EnterCritical();
    static void ExitCritical();
    // The caller's depth in the critical lock; -50 when it does not hold it.
    static SInt32 CriticalLevel();

    static SInt32 AtomicAdd32(SInt32 delta, volatile SInt32* address);

    // Waits on the condition with the whole critical lock released.
    static OSStatus WaitAroundCritical(LXLowCondition& condition, const LXTimeStamp& deadline);
    // The primitive wait under the critical lock: in a library thread a yield
    // that waits on the condition without holding a group turn; elsewhere a
    // plain wait around the critical lock.
    static OSStatus SetPrimWaitStateAndWaitAroundCritical(LXLowCondition& condition,
                                                          const LXTimeStamp& deadline);
    // A library thread with a kill pending yields and so receives it.
    static void PrimitiveYieldOnError();

    // Exception hooks of LException: while an LException lives on a library
    // thread, that thread keeps the task level. On threads the library does
    // not know they do nothing.
    static void AmConstructingLException();
    static void AmDestructingLException();
    static void WillThrowLException();
    // Ends the process: an exception nobody caught.
    [[noreturn]] static void UncaughtException();

    // The thread entry of every library thread.
    static void* ThreadWrapper(void* thread);

    OSStatus GetState() const;
    OSStatus GetGroup() const;
    SInt32 GetID() const { return fID; }
    SInt32 GetError() const;
    Runner* GetRunner() const { return fRunner; }
    bool IsMainThread() const { return fIsMainThread; }
    SInt32 GetGroupStackDepth() const;

    // The calling thread gives up its turn, preferably to the given thread,
    // and takes one again. Nothing inside a critical section.
    OSStatus DoYield(LXThread* preferred = nullptr);
    // On the calling thread: waits, holding no turn, until resumed. On another
    // thread: asks it to do so at its next yield.
    OSStatus Suspend(LXThread* preferred = nullptr);
    // The same until the deadline (or until another thread's request).
    OSStatus Sleep(const LXTimeStamp& deadline, LXThread* preferred = nullptr);
    // Asks another thread to run again (wakes it from a sleep or a wait).
    OSStatus Resume();

    // The group stack (64 entries): scopes push the group they want and pop
    // back. Changes to another thread are carried out at its next yield; while
    // a group is locked they are only recorded. The main thread keeps group 2.
    OSStatus PushGroup(Group::Code code);
    OSStatus PopGroup();
    OSStatus LockGroup();
    OSStatus UnlockGroup();

    // Around a blocking call (see StXIOMode); on the calling thread only.
    OSStatus EnterIOMode();
    OSStatus ExitIOMode();

    // Kills the thread: it receives LException(code, or 1 for 0) at its next
    // yield point. With wait, returns once the thread has exited.
    OSStatus Delete(SInt32 code, bool wait);
    // Ends the calling thread; returns only when refused.
    OSStatus ExitSelf();

    // On the calling thread, not the main thread: a percentage of the POSIX
    // priority the thread started with, or the high level.
    OSStatus SetPriority(const Priority& priority);
    Priority GetPriority() const;
    OSStatus DoSetHighPriority(bool high);

    // On the calling thread: forgets a kill (a body that caught it goes on).
    OSStatus ResetError();
    // Take and give back the task level that a live LException holds.
    OSStatus BeginLException();
    OSStatus ResetLException();

    // Sets the error a kill or the thread's end reports (used by its body).
    void SetError(SInt32 code);

private:
    friend class Runner;
    friend class Group;
    friend class LXThreadSet;
    friend class StXNoThrow;
    friend class LXMainThreadSwitcher;

    LXThread(Runner* runner, Group::Code code);
    // The main thread's object.
    LXThread();
    ~LXThread() = default;

    static Group& GroupOf(Group::Code code);
    static bool NewGlobals();
    static void FreeGlobals();
    static void InstallProcessHandlers();
    void Register();
    void Unregister();
    void Start();
    void RunBody();

    OSStatus InnerYield(SInt32 state, LXThread* preferred, Group::Code code, const LXTimeStamp& deadline,
                        LXLowCondition* condition);
    OSStatus YieldSelf(SInt32 state, LXThread* preferred, Group::Code code, const LXTimeStamp& deadline);
    void GiveUpTurn(LXThread* preferred);
    SInt32 NextState(SInt32 state, LXTimeStamp& deadline);
    Group::Code NextGroup(Group::Code code);
    bool CarryOut(SInt32 state, const LXTimeStamp& deadline, LXLowCondition* condition);
    OSStatus FinishYield();
    void DeliverKillNow();
    void ServeMainThreadRequests();
    void OuterControl(SInt32 state, Group::Code code, const LXTimeStamp& deadline);

    void WaitForKill(LXThread* caller, bool wait);
    void EndDelete(LXThread* caller, SInt32 id);
    static void PauseWhileDeleting(LXThread* caller, const LXTimeStamp& deadline);
    [[noreturn]] void Exit();

    OSStatus ApplyPosixPriority(SInt32 priority);

    // A thread counts as blocked in I/O while it runs in I/O mode.
    bool InBlockingIO() const { return fState == kRunning && fIOModeCount > 0; }
    bool ExceptionInFlight() const { return fExceptionLock; }
    bool IsCurrent() const { return GetCurrentThread() == this; }

    LXLowCondition fWakeUp;
    LXLowThreadRef fThreadRef;
    SInt32 fState = kNew;
    Group::Code fGroup = Group::kFreeLevel;
    Group::Code fWantedGroup = Group::kFreeLevel;
    Group::Code fLockedGroup = 0;
    LXLowCondition* fWaitCondition = nullptr;
    SInt32 fRequestedState = 0;
    Group::Code fRequestedGroup = 0;
    LXTimeStamp fRequestedDeadline = LXTimeStamp::sForever;
    SInt32 fError = 0;
    SInt32 fIOModeCount = 0;
    SInt32 fExceptionCount = 0;
    SInt32 fCurrentPriority = 0;
    SInt32 fBasePriority = 0;
    bool fIsMainThread = false;
    bool fHighPriority = false;
    bool fKillPending = false;
    bool fKilled = false;
    bool fExceptionLock = false;
    LXThread* fDeleter = nullptr;
    LXThread* fDeleting = nullptr;
    LXThread* fHashChain = nullptr;
    Runner* fRunner = nullptr;
    SInt32 fID = 0;
    SInt32 fGroupStackDepth = 0;
    UInt8 fGroupStack[kGroupStackSize] = {};
    // Set once the thread has begun to exit: nobody may delete it any more.
    bool fExiting = false;
    // Set while some thread (library thread or not) deletes this one.
    bool fDeleteInProgress = false;
    // Link in its group's list of turn waiters.
    LXThread* fNextWaiter = nullptr;
    // Above 0 while code that must not throw (a destructor) passes yield
    // points: a pending kill and the main thread's requests then wait for the
    // next yield point.
    SInt32 fNoThrowDepth = 0;
};

// C entry points: each acts on the calling thread and does nothing, answering
// 0, outside the library's threads unless said otherwise.
OSStatus LXThreadYield();
// Outside the library's threads this still sleeps, without the group rules.
OSStatus LXThreadSleep(int milliseconds);
OSStatus LXThreadEnterTaskLevel();
OSStatus LXThreadExitTaskLevel();
OSStatus LXThreadEnterFreeLevel();
OSStatus LXThreadExitFreeLevel();
OSStatus LXThreadResetError();
OSStatus LXThreadResetLException();
[[noreturn]] void LXThreadUncaughtException();
// True on the main thread, and wherever the library is not set up.
bool LXThreadInMainThread();

#include "src/foundation/threads/LXThreadRunner.h"
