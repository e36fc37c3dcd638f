// A first-in first-out list of links that any thread may append to and that a
// consumer takes from with a deadline. A consumer that waits holds neither the
// critical lock nor its group turn.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXLink.h"
#include "src/foundation/threads/LXLowCondition.h"
#include "src/foundation/threads/LXTimeStamp.h"

class LXSharedQueue {
public:
    using LinkFunction = void (*)(LXLink* link, void* data);

    LXSharedQueue() = default;
    // Deletes the links still queued when the queue owns them.
    virtual ~LXSharedQueue();
    LXSharedQueue(const LXSharedQueue&) = delete;
    LXSharedQueue& operator=(const LXSharedQueue&) = delete;

    // Removes and returns the head, waiting until one arrives or the deadline
    // passes (never: only looks); null when none came.
    virtual LXLink* Next(const LXTimeStamp& deadline);
    // Appends at the tail and wakes one waiting consumer.
    virtual void NextPut(LXLink* link);
    // Unlinks the link wherever it stands; true when it was queued.
    virtual bool Remove(LXLink* link);
    // Calls the function for each link, head first, under the critical lock:
    // the function must not wait.
    virtual void DoForEach(LinkFunction function, void* data);
    virtual SInt32 GetSize() const;
    virtual bool IsEmpty() const;

    void SetOwnsLinks(bool owns) { fOwnsLinks = owns; }

protected:
    // The operations themselves, for queues that close the untyped ones.
    LXLink* TakeNext(const LXTimeStamp& deadline);
    void Append(LXLink* link);
    bool Unlink(LXLink* link);
    void VisitAll(LinkFunction function, void* data);
    void DeleteAll();

private:
    LXLowCondition fCondition; // signalled when a link is appended
    LXLink* fHead = nullptr;
    LXLink* fTail = nullptr;
    SInt32 fCount = 0;
    bool fOwnsLinks = false;
};
