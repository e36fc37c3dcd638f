// The group turn. POSIX has no way to wake one chosen waiter of a condition,
// so each waiter sleeps on its own wake-up condition and the group keeps its
// waiters in the order they came: a hand-over wakes exactly the thread it
// prefers, or else the one that has waited longest.
//
// A worker that leaves an exclusive group for a blocking call and comes back
// (a file read at free level between two pieces of task-level work) would
// otherwise hand the turn over and wait for it on every call: two thread
// switches each time. Within its time slice it keeps the turn instead; it
// gives it up when the slice is over, when it waits on something, and a
// waiter takes it over when the holder stays away past its slice.
#include "src/foundation/threads/LXThread.h"

#include "src/foundation/threads/LXThreadGlobals.h"

void LXThread::Group::Wait(LXThread* thread) {
    if (!IsExclusive(fCode)) return;
    if (HeldBy(thread)) {
        // Back from a short step out, or a change into the same group: the
        // turn was kept for it.
        fAway = false;
        return;
    }
    if (fBusy || fWaiters > 0) {
        Append(thread);
        do {
            // Timed, because a holder may step out keeping the turn without
            // telling anyone; once its slice is over a waiter takes the turn.
            sGlo->critical.Wait(thread->fWakeUp, LXTimeStamp::FromNowMilliseconds(kSliceMilliseconds));
            if (fBusy && fAway && SliceIsOver()) Signal(nullptr);
        } while (fBusy || (fChosen && fChosen != thread));
        Unlink(thread);
        if (fChosen == thread) fChosen = nullptr;
    }
    fBusy = true;
    fHolder = thread;
    fAway = false;
    fSliceEnd = LXTimeStamp::FromNowMilliseconds(kSliceMilliseconds);
}

void LXThread::Group::Signal(LXThread* preferred) {
    if (!IsExclusive(fCode) || !fBusy) return;
    fBusy = false;
    fHolder = nullptr;
    fAway = false;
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
