/*
 * Keeps a growing array of thread IDs and links the sets into a ring, so that an ending thread can
 * be taken out of each set that holds it. Threads are stored by ID and looked up again under the
 * critical lock before use, as they may have ended since. The kill calls rely on the ring:
 * DeleteAllThreads requests the kills, then waits until ThreadExited has removed the IDs.
 */
#include "src/foundation/threads/LXThreadSet.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXThreadGlobals.h"
#include "src/foundation/threads/StXCritical.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

// A capacity of at least 1 is needed because Grow doubles it, and zero would stay zero. The ring
// links start at the set itself, so LeaveRing also works on a set that was never linked.
LXThreadSet::LXThreadSet(SInt32 capacity)
    : fCapacity(std::max<SInt32>(capacity, 1)), fIDs(new (std::nothrow) SInt32[fCapacity]), fRingNext(this),
      fRingPrevious(this) {
    if (!fIDs) LException::Throw(memFullErr);
    LinkIntoRing();
}

LXThreadSet::~LXThreadSet() {
    LeaveRing();
    delete[] fIDs;
}

// At the end of the ring, before its head. The head itself (the set of all
// threads, made while the library starts) is a ring of its own.
void LXThreadSet::LinkIntoRing() {
    if (!LXThread::sGlo || !LXThread::sGlo->allThreads) return;
    StXCritical critical;
    LXThreadSet* head = LXThread::sGlo->allThreads;
    fRingNext = head;
    fRingPrevious = head->fRingPrevious;
    // The old last set must be linked before the head's back pointer is overwritten: with head and
    // A in the ring, A gets this set as its next, then the head gets it as its previous.
    head->fRingPrevious->fRingNext = this;
    head->fRingPrevious = this;
}

void LXThreadSet::LeaveRing() {
    StXCritical critical;
    fRingPrevious->fRingNext = fRingNext;
    fRingNext->fRingPrevious = fRingPrevious;
    fRingNext = fRingPrevious = this;
}

SInt32 LXThreadSet::GetCount() const {
    StXCritical critical;
    return fCount;
}

// Indexes start at 1; anything outside 1 to fCount gives 0.
SInt32 LXThreadSet::GetThreadID(SInt32 index) const {
    StXCritical critical;
    return index >= 1 && index <= fCount ? fIDs[index - 1] : 0;
}

// From the end: the threads added last are the ones that end first.
SInt32 LXThreadSet::IndexOf(SInt32 id) const {
    for (SInt32 i = fCount - 1; i >= 0; --i)
        if (fIDs[i] == id) return i;
    return -1;
}

bool LXThreadSet::HaveThreadID(SInt32 id) const {
    StXCritical critical;
    return IndexOf(id) >= 0;
}

bool LXThreadSet::AddThreadID(SInt32 id) {
    StXCritical critical;
    if (!LXThread::FindThreadByID(id) || IndexOf(id) >= 0) return false;
    if (fCount == fCapacity) Grow();
    fIDs[fCount++] = id;
    return true;
}

void LXThreadSet::Grow() {
    // The new array is made first, so a failed allocation leaves the set unchanged.
    SInt32* larger = new (std::nothrow) SInt32[fCapacity * 2];
    if (!larger) LException::Throw(memFullErr);
    std::copy(fIDs, fIDs + fCount, larger);
    delete[] fIDs;
    fIDs = larger;
    fCapacity *= 2;
}

// Only forgets the IDs: the threads run on, and ThreadEnded is not called for them.
void LXThreadSet::RemoveAllThreads() {
    StXCritical critical;
    fCount = 0;
}

SInt32 LXThreadSet::GetThreadState(SInt32 id) const {
    StXCritical critical;
    LXThread* thread = IndexOf(id) >= 0 ? LXThread::FindThreadByID(id) : nullptr;
    return thread ? thread->GetState() : 0;
}

SInt32 LXThreadSet::GetThreadGroup(SInt32 id) const {
    StXCritical critical;
    LXThread* thread = IndexOf(id) >= 0 ? LXThread::FindThreadByID(id) : nullptr;
    return thread ? thread->GetGroup() : 0;
}

OSStatus LXThreadSet::ResumeThread(SInt32 id) {
    StXCritical critical;
    LXThread* thread = IndexOf(id) >= 0 ? LXThread::FindThreadByID(id) : nullptr;
    return thread ? thread->Resume() : 1;
}

OSStatus LXThreadSet::DeleteThread(SInt32 id, SInt32 code, bool wait) {
    SInt32 depth = LXThread::CriticalLevel();
    if (depth >= 2) return LXThread::kMisuseErr;
    if (depth <= 0) LXThread::EnterCritical();
    LXThread* thread = IndexOf(id) >= 0 ? LXThread::FindThreadByID(id) : nullptr;
    // Delete gives back the critical level held here, so only the path without a thread releases
    // it itself.
    if (thread) return thread->Delete(code, wait);
    LXThread::ExitCritical();
    return 1;
}

OSStatus LXThreadSet::DeleteAllThreads(SInt32 code, bool wait) {
    SInt32 depth = LXThread::CriticalLevel();
    if (depth >= 2) return LXThread::kMisuseErr;
    if (depth <= 0) LXThread::EnterCritical();
    std::vector<SInt32> ids;
    try {
        // The kills work from a copy because the lock is released between them and exits shift
        // fIDs. Threads added after this point are neither killed nor waited for.
        ids.assign(fIDs, fIDs + fCount);
    } catch (const std::bad_alloc&) {
        LXThread::ExitCritical();
        LException::Throw(memFullErr);
    }
    LXThread* caller = LXThread::GetCurrentThread();
    bool callerIsMember = false;
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
        LXThread* thread = IndexOf(*id) >= 0 ? LXThread::FindThreadByID(*id) : nullptr;
        if (!thread) continue;
        if (thread == caller) {
            callerIsMember = true;
            continue;
        }
        thread->Delete(code, false);
        // Delete has released the lock, even if it refused the kill, so it is taken again for the
        // next lookup.
        LXThread::EnterCritical();
    }
    // The caller is left out, or a member would wait for its own end.
    while (wait && std::any_of(ids.begin(), ids.end(), [&](SInt32 id) {
               return IndexOf(id) >= 0 && !(caller && id == caller->GetID());
           })) {
        // An ending thread needs the lock to leave the set, so it must be free during the sleep.
        LXThread::ExitCritical();
        LXThreadSleep(10);
        LXThread::EnterCritical();
    }
    LXThread::ExitCritical();
    // The caller's own kill comes last, as it could end this call before the others are dealt
    // with.
    if (callerIsMember) caller->Delete(code, false);
    return noErr;
}

// Hook, called under the critical lock once the ID has left the set but while the thread can still
// be found by ID.
void LXThreadSet::ThreadEnded(SInt32) {}

bool LXThreadSet::RemoveAndNotify(SInt32 id, bool notify) {
    StXCritical critical;
    SInt32 index = IndexOf(id);
    if (index < 0) return false;
    // Closes the gap and keeps the order: taking 6 out of 5, 6, 7 leaves 5, 7.
    std::copy(fIDs + index + 1, fIDs + fCount, fIDs + index);
    --fCount;
    if (notify) ThreadEnded(id);
    return true;
}

// Only sets that hold the ID are called: a set on its way out (already
// destroyed in part) never holds threads.
void LXThreadSet::ThreadExited(SInt32 id) {
    StXCritical critical;
    LXThreadSet* head = LXThread::sGlo->allThreads;
    LXThreadSet* set = head;
    do {
        // Read before the hook runs, which may unlink or destroy the set.
        LXThreadSet* next = set->fRingNext;
        if (set->IndexOf(id) >= 0) set->RemoveAndNotify(id, true);
        set = next;
    } while (set != head);
}
