// A set of thread IDs that the library keeps current: when a thread ends,
// every set that holds its ID forgets it and hears of it (ThreadEnded). All
// sets are linked in one ring headed by the library's set of all threads.
// Indexes are 1-based. Every operation runs under the critical lock.
#pragma once

#include "base/MacTypes.h"

class LXThreadSet {
public:
    explicit LXThreadSet(SInt32 capacity = 16);
    virtual ~LXThreadSet();
    LXThreadSet(const LXThreadSet&) = delete;
    LXThreadSet& operator=(const LXThreadSet&) = delete;

    SInt32 GetCount() const;
    // The ID at a 1-based index; 0 out of range.
    SInt32 GetThreadID(SInt32 index) const;

    virtual bool HaveThreadID(SInt32 id) const;
    // Adds the ID of a live thread that is not a member yet; true when added.
    // A set that cannot grow throws -108.
    virtual bool AddThreadID(SInt32 id);
    virtual void RemoveAllThreads();
    // The member's state or group; 0 for a thread that is not a member.
    virtual SInt32 GetThreadState(SInt32 id) const;
    virtual SInt32 GetThreadGroup(SInt32 id) const;
    // The member's Resume; 1 for a thread that is not a member.
    virtual OSStatus ResumeThread(SInt32 id);
    // The member's Delete; 1 for a thread that is not a member; -619 inside
    // nested critical sections. Returns with the critical lock released, as
    // Delete does.
    virtual OSStatus DeleteThread(SInt32 id, SInt32 code, bool wait);
    // Kills every member (the calling thread last, when it is one); with wait,
    // returns once they have all ended.
    virtual OSStatus DeleteAllThreads(SInt32 code, bool wait);
    // Hook: a member has ended (called on the ending thread, under the lock).
    virtual void ThreadEnded(SInt32 id);
    // Removes the ID; when removed and notify is set, calls ThreadEnded.
    virtual bool RemoveAndNotify(SInt32 id, bool notify);

    // Tells every set in the ring that the thread has ended.
    static void ThreadExited(SInt32 id);

private:
    SInt32 IndexOf(SInt32 id) const;
    void Grow();
    void LinkIntoRing();
    void LeaveRing();

    SInt32 fCount = 0;
    SInt32 fCapacity;
    SInt32* fIDs;
    LXThreadSet* fRingNext;
    LXThreadSet* fRingPrevious;
};
