/*
 * Keeps a singly linked queue whose head, tail and count change together under the critical lock.
 * Append signals fCondition, and TakeNext waits on it until a link is there or the deadline
 * passes. The public methods for taking, appending, removing and visiting just forward to the
 * protected ones.
 */
#include "src/foundation/threads/LXSharedQueue.h"

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXCritical.h"

LXSharedQueue::~LXSharedQueue() {
    // fOwnsLinks starts false, so by default links still queued are left to whoever put them
    // there.
    if (fOwnsLinks) DeleteAll();
}

void LXSharedQueue::DeleteAll() {
    StXCritical critical;
    while (LXLink* link = fHead) {
        fHead = link->fNext;
        delete link;
    }
    fTail = nullptr;
    fCount = 0;
}

LXLink* LXSharedQueue::Next(const LXTimeStamp& deadline) {
    return TakeNext(deadline);
}

void LXSharedQueue::NextPut(LXLink* link) {
    Append(link);
}

bool LXSharedQueue::Remove(LXLink* link) {
    return Unlink(link);
}

void LXSharedQueue::DoForEach(LinkFunction function, void* data) {
    VisitAll(function, data);
}

// A kill pending on the consumer is delivered before anything is taken, so
// no link is lost with a thread that is going away.
LXLink* LXSharedQueue::TakeNext(const LXTimeStamp& deadline) {
    StXCritical critical;
    LXThread::PrimitiveYieldOnError();
    // The head is tested again after each wait, since another consumer may have taken the link
    // first.
    if (!fHead && !deadline.IsNever()) {
        do {
            LXThread::SetPrimWaitStateAndWaitAroundCritical(fCondition, deadline);
        } while (!fHead && !deadline.HasPassed());
    }
    LXLink* link = fHead;
    if (!link) return nullptr;
    fHead = link->fNext;
    // Without this, the next Append would write through a link that already belongs to the
    // consumer.
    if (!fHead) fTail = nullptr;
    --fCount;
    link->fNext = nullptr;
    return link;
}

void LXSharedQueue::Append(LXLink* link) {
    StXCritical critical;
    link->fNext = nullptr;
    if (fTail)
        fTail->fNext = link;
    else
        fHead = link;
    fTail = link;
    ++fCount;
    fCondition.Signal();
}

bool LXSharedQueue::Unlink(LXLink* link) {
    StXCritical critical;
    LXLink* previous = nullptr;
    for (LXLink* at = fHead; at; previous = at, at = at->fNext) {
        if (at != link) continue;
        (previous ? previous->fNext : fHead) = at->fNext;
        // The previous link becomes the tail, or null when the removed link was alone.
        if (fTail == at) fTail = previous;
        at->fNext = nullptr;
        --fCount;
        return true;
    }
    return false;
}

void LXSharedQueue::VisitAll(LinkFunction function, void* data) {
    StXCritical critical;
    for (LXLink* link = fHead; link; link = link->fNext)
        function(link, data);
}

SInt32 LXSharedQueue::GetSize() const {
    StXCritical critical;
    return fCount;
}

bool LXSharedQueue::IsEmpty() const {
    return GetSize() == 0;
}
