#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/foundation/threads/UXThread.h"

#include <csignal>
#include <exception>
#include <new>

LXThread::Globals* LXThread::sGlo = nullptr;

namespace {

void IgnoreBrokenPipe(int) {}

} // namespace

OSStatus LXThread::Init() {
    OSStatus err = UXThread::Init();
    if (err != noErr) return err;
    if (sGlo) return paramErr;
    if (!NewGlobals()) return memFullErr;
    try {
        InstallProcessHandlers();
        LXThreadSet* all = new (std::nothrow) LXThreadSet(kAllThreadsCapacity);
        if (!all) LException::Throw(memFullErr);
        sGlo->allThreads = all;
        all->AddThreadID(kMainThreadID);
    } catch (const LException& e) {
        FreeGlobals();
        return OSStatus(e.GetErrorCode());
    } catch (...) {
        FreeGlobals();
        return paramErr;
    }
    return noErr;
}

void LXThread::FreeGlobals() {
    delete sGlo->allThreads;
    delete sGlo->mainThread;
    delete sGlo;
    sGlo = nullptr;
}

bool LXThread::NewGlobals() {
    Globals* globals = new (std::nothrow) Globals;
    LXThread* main = globals ? new (std::nothrow) LXThread() : nullptr;
    if (!main) {
        delete globals;
        return false;
    }
    for (Group::Code code = 0; code <= Group::kLastGroup; ++code)
        globals->groups[code].fCode = code;
    // The main thread holds the task level except while it yields.
    globals->groups[Group::kTaskLevel].fBusy = true;
    globals->mainThread = main;
    globals->currentThread.Set(main);
    globals->buckets[kMainThreadID % kIDBuckets] = main;
    sGlo = globals;
    return true;
}

// An exception nobody caught ends the process; a peer that closed its socket
// shows as a write error, not as a signal that ends the process.
void LXThread::InstallProcessHandlers() {
    std::set_terminate(LXThread::UncaughtException);
    struct sigaction action {};
    action.sa_handler = IgnoreBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

LXThread::LXThread()
    : fThreadRef(LXLowThreadRef::Self()), fState(kRunning), fGroup(Group::kTaskLevel),
      fWantedGroup(Group::kTaskLevel), fIsMainThread(true), fID(kMainThreadID) {
    fCurrentPriority = fBasePriority = UXThread::GetSchedPriority(fThreadRef);
}

LXThread::LXThread(Runner* runner, Group::Code code)
    : fWantedGroup(code), fRequestedState(kSuspended), fRequestedGroup(code), fRunner(runner) {}

LXThread* LXThread::FindThreadByID(SInt32 id) {
    if (!sGlo || id <= 0) return nullptr;
    EnterCritical();
    LXThread* thread = sGlo->buckets[id % kIDBuckets];
    while (thread && thread->fID != id)
        thread = thread->fHashChain;
    ExitCritical();
    return thread;
}

LXThread* LXThread::GetCurrentThread() {
    return sGlo ? sGlo->currentThread.Get() : nullptr;
}

LXThread* LXThread::GetMainThread() {
    return sGlo ? sGlo->mainThread : nullptr;
}

void LXThread::EnterCritical() {
    if (sGlo) sGlo->critical.Lock();
}

void LXThread::ExitCritical() {
    if (sGlo) sGlo->critical.Unlock();
}

SInt32 LXThread::CriticalLevel() {
    return sGlo ? sGlo->critical.Count() : paramErr;
}

SInt32 LXThread::AtomicAdd32(SInt32 delta, volatile SInt32* address) {
    // A sequentially consistent read-modify-write is itself a full barrier.
    return __atomic_add_fetch(address, delta, __ATOMIC_SEQ_CST);
}

LXThread::Group& LXThread::GroupOf(Group::Code code) {
    return sGlo->groups[code];
}

// Gives the thread the next free ID (10 .. 2^31 - 1, wrapping back to 10),
// enters it in the ID table and in the all-threads set. Under the critical lock.
void LXThread::Register() {
    do {
        fID = sGlo->nextID;
        sGlo->nextID = SInt32((UInt32(sGlo->nextID) + 1) & 0x7FFFFFFF);
        if (sGlo->nextID < kFirstWorkerID) sGlo->nextID = kFirstWorkerID;
    } while (FindThreadByID(fID));
    LXThread*& bucket = sGlo->buckets[fID % kIDBuckets];
    fHashChain = bucket;
    bucket = this;
    try {
        sGlo->allThreads->AddThreadID(fID);
    } catch (...) {
        Unregister();
        throw;
    }
}

// Under the critical lock.
void LXThread::Unregister() {
    LXThread** link = &sGlo->buckets[fID % kIDBuckets];
    while (*link && *link != this)
        link = &(*link)->fHashChain;
    if (*link) *link = fHashChain;
    fHashChain = nullptr;
}

// Makes the POSIX thread; a thread that cannot be made is taken out again.
void LXThread::Start() {
    LXLowThreadRef created;
    if (UXThread::NewThread(ThreadWrapper, this, &created) == 0) return;
    EnterCritical();
    sGlo->allThreads->RemoveAndNotify(fID, false);
    Unregister();
    ExitCritical();
    LException::Throw(memFullErr);
}

void* LXThread::ThreadWrapper(void* argument) {
    LXThread* thread = static_cast<LXThread*>(argument);
    EnterCritical();
    thread->fThreadRef = LXLowThreadRef::Self();
    thread->fCurrentPriority = thread->fBasePriority = UXThread::GetSchedPriority(thread->fThreadRef);
    sGlo->currentThread.Set(thread);
    thread->RunBody();
    thread->ExitSelf();
    return reinterpret_cast<void*>(kExitRefused);
}

// Waits (suspended) to be resumed, then runs the body. Whatever escapes the
// body ends here: the thread then simply ends. Entered under the critical
// lock; returns without it.
void LXThread::RunBody() {
    try {
        InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
        Runner* runner = fRunner;
        ExitCritical();
        if (runner) runner->Run();
    } catch (...) {
        if (UXThread::IsExiting()) throw;
    }
    sGlo->critical.ReleaseAll();
}

OSStatus LXThread::GetState() const {
    EnterCritical();
    SInt32 state = fState;
    ExitCritical();
    return state;
}

OSStatus LXThread::GetGroup() const {
    EnterCritical();
    SInt32 group = fGroup;
    ExitCritical();
    return group;
}

SInt32 LXThread::GetError() const {
    EnterCritical();
    SInt32 error = fError;
    ExitCritical();
    return error;
}

void LXThread::SetError(SInt32 code) {
    EnterCritical();
    fError = code;
    ExitCritical();
}

SInt32 LXThread::GetGroupStackDepth() const {
    EnterCritical();
    SInt32 depth = fGroupStackDepth;
    ExitCritical();
    return depth;
}
