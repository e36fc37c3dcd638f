// Reads the forks a sectorizer is about to copy on worker threads, ahead of
// their turn, so that opening and reading the next files overlaps with
// writing the current one. The coming forks are taken from a plan; a copy
// that the plan did not name reads its fork itself, so a plan that is wrong
// costs time, never bytes.
//
// What is held is bounded: at most kSlots forks ahead, no more than
// kWindowBytes of small forks (of at most kSmallFork bytes) read whole, and
// no more than kOpenForks bigger ones open. A bigger fork is only opened: its
// bytes go straight into the copy's buffer when its turn comes, and the
// kernel reads ahead of that.
//
// Made on the build's thread, it attaches itself to the sectorizer (when
// given one) for its lifetime; other readers call Take themselves.
#pragma once

#include "src/images/sectors/CAfterCopyLooks.h"
#include "src/images/sectors/CForkReadPlan.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CReadAheadFork;
class CSectorizer;

class CForkReadAhead {
public:
    static constexpr size_t kSlots = 256;
    static constexpr long kSmallFork = 64 << 10;
    static constexpr long kWindowBytes = 16 << 20;
    static constexpr size_t kBatch = 16;
    static constexpr int kOpenForks = 32;

    CForkReadAhead(CSectorizer* sectorizer, CForkReadPlan& plan);
    ~CForkReadAhead();
    CForkReadAhead(const CForkReadAhead&) = delete;
    CForkReadAhead& operator=(const CForkReadAhead&) = delete;

    // The fork read ahead for a copy of length bytes of spec's fork (0: the
    // whole fork), or null when none was: the plan did not name that copy
    // among the next ones, or no worker got to it yet. Copies planned before
    // it are given up.
    std::unique_ptr<CReadAheadFork> Take(const FSSpec& spec, bool resourceFork, Int64 length);
    // Notes the file among the changed ones when its fork, looked at after
    // the copy that just ended, differs from before; the look is made on a
    // thread of its own, by the time this read-ahead is gone.
    void CheckAfterCopy(const FSSpec& spec, bool resourceFork, const UChangedFiles::ForkState& before,
                        Int64 expected);

private:
    struct Slot;
    using SlotPtr = std::shared_ptr<Slot>;

    void Refill();
    void Work();
    std::vector<SlotPtr> Claim(std::unique_lock<std::mutex>& lock);
    void Drop(const SlotPtr& slot);
    void Release(Slot& slot);
    bool WorkerWouldFindWork() const;

    CSectorizer* fSectorizer;
    CForkReadPlan& fPlan;
    bool fPlanEnded = false;
    std::mutex fMutex;
    std::condition_variable fWorkChanged; // workers wait for a slot and room
    std::condition_variable fSlotReady;   // the build waits for its slot
    std::deque<SlotPtr> fSlots;           // planned, in copy order
    long fHeldBytes = 0;                  // promised to slots being read and held by read ones
    int fOpenForks = 0;                   // slots that may hold their fork open
    int fIdleWorkers = 0;                 // waiting for a slot or for room
    bool fStopping = false;
    std::vector<std::thread> fWorkers;
    std::unique_ptr<CAfterCopyLooks> fAfterLooks;
};
