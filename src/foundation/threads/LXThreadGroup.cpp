// The group turn. POSIX has no way to wake one chosen waiter of a condition,
// so each waiter sleeps on its own wake-up condition and the group keeps its
// waiters in the order they came: a hand-over wakes exactly the thread it
// prefers, or else the one that has waited longest.
#include "src/foundation/threads/LXThread.h"

#include "src/foundation/threads/LXThreadGlobals.h"

void LXThread::Group::Wait(LXThread* thread) {
    if (!IsExclusive(fCode)) return;
    if (fBusy || fWaiters > 0) {
        Append(thread);
        do {
            sGlo->critical.Wait(thread->fWakeUp, LXTimeStamp::sForever);
        } while (fBusy || (fChosen && fChosen != thread));
        Unlink(thread);
        if (fChosen == thread) fChosen = nullptr;
    }
    fBusy = true;
}

void LXThread::Group::Signal(LXThread* preferred) {
    if (!IsExclusive(fCode) || !fBusy) return;
    fBusy = false;
    if (fWaiters == 0) return;
    fChosen = preferred && HasWaiter(preferred) ? preferred : fFirstWaiter;
    fChosen->fWakeUp.Signal();
}

void LXThread::Group::Append(LXThread* thread) {
    thread->fNextWaiter = nullptr;
    if (fLastWaiter)
        fLastWaiter->fNextWaiter = thread;
    else
        fFirstWaiter = thread;
    fLastWaiter = thread;
    ++fWaiters;
}

void LXThread::Group::Unlink(LXThread* thread) {
    LXThread* previous = nullptr;
    for (LXThread* waiter = fFirstWaiter; waiter; previous = waiter, waiter = waiter->fNextWaiter) {
        if (waiter != thread) continue;
        (previous ? previous->fNextWaiter : fFirstWaiter) = waiter->fNextWaiter;
        if (fLastWaiter == waiter) fLastWaiter = previous;
        waiter->fNextWaiter = nullptr;
        --fWaiters;
        return;
    }
}

bool LXThread::Group::HasWaiter(LXThread* thread) const {
    for (LXThread* waiter = fFirstWaiter; waiter; waiter = waiter->fNextWaiter)
        if (waiter == thread) return true;
    return false;
}
