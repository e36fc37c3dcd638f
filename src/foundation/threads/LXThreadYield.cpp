// The yield: the one place where a thread gives up its group turn, waits in
// one of its states, takes the requests other threads left for it, and takes
// a turn again. Always entered by the thread itself under the critical lock.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThreadGlobals.h"

OSStatus LXThread::InnerYield(SInt32 state, LXThread* preferred, Group::Code code,
                              const LXTimeStamp& deadline, LXLowCondition* condition) {
    for (;;) {
        GiveUpTurn(preferred);
        LXTimeStamp until = deadline;
        SInt32 next = NextState(state, until);
        fGroup = NextGroup(code);
        fWaitCondition = nullptr;
        if (next == kExiting) Exit();
        if (!CarryOut(next, until, condition)) return kMisuseErr;
        if (next == kRunning) {
            if (fKillPending || ExceptionInFlight()) break;
        } else if (fRequestedState == 0) {
            // Woken or timed out: take a turn again before running on.
            fRequestedState = kRunning;
            fRequestedDeadline = LXTimeStamp::sForever;
        }
        if (fRequestedState == 0 && fRequestedGroup == 0) break;
        state = 0;
        preferred = nullptr;
        condition = nullptr;
        code = 0;
    }
    return FinishYield();
}

// A running thread in an exclusive group holds its turn (a thread in state 3
// here has just been handed it). The preferred thread gets it only when it
// waits for it in the same group.
void LXThread::GiveUpTurn(LXThread* preferred) {
    if (fState != kRunning && fState != kWaitingForTurn) return;
    bool honoured =
        preferred && preferred != this && preferred->fState == kWaitingForTurn && preferred->fGroup == fGroup;
    GroupOf(fGroup).Signal(honoured ? preferred : nullptr);
}

SInt32 LXThread::NextState(SInt32 state, LXTimeStamp& deadline) {
    if (fKillPending || ExceptionInFlight()) return kRunning;
    if (state != 0 && fRequestedState != kExiting) return state;
    if (fRequestedState == 0) return fState == kWaitingForTurn || fState == kNew ? SInt32(kRunning) : fState;
    SInt32 requested = fRequestedState;
    deadline = fRequestedDeadline;
    fRequestedState = 0;
    fRequestedDeadline = LXTimeStamp::sForever;
    return requested;
}

LXThread::Group::Code LXThread::NextGroup(Group::Code code) {
    if (code != 0) return code;
    if (fRequestedGroup == 0 || ExceptionInFlight()) return fGroup;
    Group::Code requested = fRequestedGroup;
    fRequestedGroup = 0;
    return requested;
}

// False for a state no thread can be put in; the thread then takes its turn
// back, so it never runs on without it.
bool LXThread::CarryOut(SInt32 state, const LXTimeStamp& deadline, LXLowCondition* condition) {
    switch (state) {
    case kWaitingOnCondition:
        if (!condition) break;
        fState = kWaitingOnCondition;
        fWaitCondition = condition;
        sGlo->critical.Wait(*condition, deadline);
        fWaitCondition = nullptr;
        return true;
    case kSleeping:
        fState = kSleeping;
        while (fRequestedState == 0 && !deadline.HasPassed())
            sGlo->critical.Wait(fWakeUp, deadline);
        return true;
    case kSuspended:
        fState = kSuspended;
        while (fRequestedState == 0)
            sGlo->critical.Wait(fWakeUp, LXTimeStamp::sForever);
        return true;
    case kRunning:
        fState = kWaitingForTurn;
        GroupOf(fGroup).Wait(this);
        return true;
    default:
        break;
    }
    fState = kWaitingForTurn;
    GroupOf(fGroup).Wait(this);
    fState = kRunning;
    return false;
}

// Back to running. A pending kill is thrown here, and the main thread serves
// the requests of the workers and joins the threads that have ended, unless
// an exception is already in flight or the caller may not throw.
OSStatus LXThread::FinishYield() {
    fState = kRunning;
    fWaitCondition = nullptr;
    if (ExceptionInFlight() || fNoThrowDepth > 0) return noErr;
    if (fKillPending) DeliverKillNow();
    if (fIsMainThread) ServeMainThreadRequests();
    return noErr;
}

void LXThread::DeliverKillNow() {
    fKillPending = false;
    fKilled = true;
    SInt32 code = fError != 0 ? fError : 1;
    sGlo->critical.ReleaseAll();
    LException::Throw(code);
}

void LXThread::ServeMainThreadRequests() {
    SInt32 depth = sGlo->critical.ReleaseAll();
    LXMainThreadSwitcher::ProcessRequestsToMain();
    sGlo->critical.Reacquire(depth);
    DeletedToJoin::PerformJoins();
}

// A request by another thread, under the critical lock; the target carries it
// out at its next yield.
void LXThread::OuterControl(SInt32 state, Group::Code code, const LXTimeStamp& deadline) {
    if (state != 0) {
        if (state != kSuspended && (fState == kSleeping || fState == kSuspended)) fWakeUp.Signal();
        if (fState == kWaitingOnCondition && fWaitCondition) fWaitCondition->Broadcast();
        fRequestedState = state;
        fRequestedDeadline = deadline;
    }
    if (code != 0) fRequestedGroup = code;
}

// Runs a yield of the calling thread under the critical-lock convention of
// the operations that yield: -619 inside nested critical sections, and the
// lock released on return.
OSStatus LXThread::YieldSelf(SInt32 state, LXThread* preferred, Group::Code code,
                             const LXTimeStamp& deadline) {
    SInt32 depth = CriticalLevel();
    if (depth >= 2) return kMisuseErr;
    if (depth <= 0) EnterCritical();
    OSStatus err = InnerYield(state, preferred, code, deadline, nullptr);
    ExitCritical();
    return err;
}

OSStatus LXThread::DoYield(LXThread* preferred) {
    if (!IsCurrent() || CriticalLevel() > 0) return noErr;
    EnterCritical();
    OSStatus err = InnerYield(0, preferred, 0, LXTimeStamp::sForever, nullptr);
    ExitCritical();
    return err;
}

OSStatus LXThread::Suspend(LXThread* preferred) {
    if (IsCurrent()) return YieldSelf(kSuspended, preferred, 0, LXTimeStamp::sForever);
    EnterCritical();
    OuterControl(kSuspended, 0, LXTimeStamp::sForever);
    ExitCritical();
    return noErr;
}

OSStatus LXThread::Sleep(const LXTimeStamp& deadline, LXThread* preferred) {
    EnterCritical();
    bool isNew = fState == kNew;
    ExitCritical();
    if (isNew) return kMisuseErr;
    if (IsCurrent()) return YieldSelf(kSleeping, preferred, 0, deadline);
    EnterCritical();
    OuterControl(kSleeping, 0, deadline);
    ExitCritical();
    return noErr;
}

OSStatus LXThread::Resume() {
    if (IsCurrent()) return kMisuseErr;
    EnterCritical();
    OuterControl(kRunning, 0, LXTimeStamp::sForever);
    ExitCritical();
    return noErr;
}

OSStatus LXThread::WaitAroundCritical(LXLowCondition& condition, const LXTimeStamp& deadline) {
    if (!sGlo) return paramErr;
    return sGlo->critical.Wait(condition, deadline);
}

OSStatus LXThread::SetPrimWaitStateAndWaitAroundCritical(LXLowCondition& condition,
                                                         const LXTimeStamp& deadline) {
    LXThread* thread = GetCurrentThread();
    if (!thread) return WaitAroundCritical(condition, deadline);
    return thread->InnerYield(kWaitingOnCondition, nullptr, 0, deadline, &condition);
}

void LXThread::PrimitiveYieldOnError() {
    LXThread* thread = GetCurrentThread();
    if (!thread) return;
    EnterCritical();
    if (thread->fKillPending) thread->InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
    ExitCritical();
}
