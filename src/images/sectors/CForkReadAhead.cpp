#include "src/images/sectors/CForkReadAhead.h"

#include "base/ReadAheadWorkers.h"
#include "files/catalog/FSTreePass.h"
#include "src/foundation/threads/StXFreeLevel.h"
#include "src/images/sectors/CReadAheadFork.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cstring>

namespace {

bool SameCopy(const CForkReadPlan::Fork& fork, const FSSpec& spec, bool resourceFork, Int64 length) {
    return fork.resourceFork == resourceFork && fork.length == length && fork.spec.vRefNum == spec.vRefNum &&
           fork.spec.parID == spec.parID && std::memcmp(fork.spec.name, spec.name, size_t(spec.name[0]) + 1) == 0;
}

// The bytes a slot will hold in memory; a fork of unknown length may be small.
long Promise(const CForkReadPlan::Fork& fork) {
    if (fork.length == Int64(0)) return CForkReadAhead::kSmallFork;
    return fork.length > Int64(CForkReadAhead::kSmallFork) ? 0 : long(fork.length.Value());
}

// Whether the slot may hold its fork open until its turn.
bool MayStayOpen(const CForkReadPlan::Fork& fork) {
    return fork.length == Int64(0) || fork.length > Int64(CForkReadAhead::kSmallFork);
}

} // namespace

struct CForkReadAhead::Slot {
    CForkReadPlan::Fork fork;
    enum State { kPlanned, kReading, kRead, kGivenUp } state = kPlanned;
    long promised = 0;
    bool mayStayOpen = false;
    std::unique_ptr<CReadAheadFork> read;
};

CForkReadAhead::CForkReadAhead(CSectorizer* sectorizer, CForkReadPlan& plan)
    : fSectorizer(sectorizer), fPlan(plan) {
    Refill();
    if (fSlots.empty()) return;
    for (unsigned i = ReadAheadWorkerCount(); i > 0; --i)
        fWorkers.emplace_back([this] { Work(); });
    if (!fSectorizer) return;
    // Only a sectorizer's copies look at their files afterwards.
    fAfterLooks = std::make_unique<CAfterCopyLooks>();
    fSectorizer->SetReadAhead(this);
}

CForkReadAhead::~CForkReadAhead() {
    if (fWorkers.empty()) return;
    if (fSectorizer) fSectorizer->SetReadAhead(nullptr);
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWorkChanged.notify_all();
    for (std::thread& worker : fWorkers)
        worker.join();
}

void CForkReadAhead::CheckAfterCopy(const FSSpec& spec, bool resourceFork, const UChangedFiles::ForkState& before,
                                    Int64 expected) {
    if (fAfterLooks)
        fAfterLooks->Add(spec, resourceFork, before, expected);
    else
        UChangedFiles::Check(spec, before, UChangedFiles::StateOf(spec, resourceFork), expected);
}

// The plan belongs to the build's thread: it is asked here, outside the lock,
// and the slots it gives are handed over under it. Only this thread adds or
// removes slots, so it may count them without the lock.
void CForkReadAhead::Refill() {
    if (fPlanEnded || fSlots.size() > kSlots / 2) return;
    std::vector<SlotPtr> more;
    while (fSlots.size() + more.size() < kSlots) {
        auto slot = std::make_shared<Slot>();
        if (!fPlan.Next(slot->fork)) {
            fPlanEnded = true;
            break;
        }
        more.push_back(std::move(slot));
    }
    if (more.empty()) return;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fSlots.insert(fSlots.end(), more.begin(), more.end());
    }
    fWorkChanged.notify_all();
}

// The next planned slots in a row, as many as the window has room for (at
// least one when it is empty) up to kBatch; none when stopping. Small files
// go in runs, so that workers seldom meet at the lock.
std::vector<CForkReadAhead::SlotPtr> CForkReadAhead::Claim(std::unique_lock<std::mutex>& lock) {
    std::vector<SlotPtr> batch;
    for (;;) {
        if (fStopping) return batch;
        auto it = std::find_if(fSlots.begin(), fSlots.end(),
                               [](const SlotPtr& slot) { return slot->state == Slot::kPlanned; });
        for (; it != fSlots.end() && (*it)->state == Slot::kPlanned && batch.size() < kBatch; ++it) {
            long promise = Promise((*it)->fork);
            // A fork bigger than the window still goes when nothing else is held.
            if (fHeldBytes != 0 && fHeldBytes + promise > kWindowBytes) break;
            bool mayStayOpen = MayStayOpen((*it)->fork);
            if (mayStayOpen && fOpenForks >= kOpenForks) break;
            (*it)->state = Slot::kReading;
            (*it)->promised = promise;
            (*it)->mayStayOpen = mayStayOpen;
            fHeldBytes += promise;
            fOpenForks += mayStayOpen;
            batch.push_back(*it);
        }
        if (!batch.empty()) return batch;
        ++fIdleWorkers;
        fWorkChanged.wait(lock);
        --fIdleWorkers;
    }
}

void CForkReadAhead::Work() {
    // The forks' files are looked at as they are at every look; the folders'
    // names answer the looks for partners and short names.
    FSTreePass pass(FSTreePass::kNamesOnly);
    std::unique_lock<std::mutex> lock(fMutex);
    for (std::vector<SlotPtr> batch; !(batch = Claim(lock)).empty();) {
        lock.unlock();
        std::vector<std::unique_ptr<CReadAheadFork>> reads;
        for (const SlotPtr& slot : batch) {
            reads.push_back(std::make_unique<CReadAheadFork>());
            reads.back()->Open(slot->fork.spec, slot->fork.resourceFork, slot->fork.length, kSmallFork);
        }
        lock.lock();
        bool freed = false;
        for (size_t i = 0; i < batch.size(); ++i) {
            Slot& slot = *batch[i];
            if (slot.state == Slot::kGivenUp) {
                Release(slot);
                freed = true;
                continue; // its fork closes with reads
            }
            slot.read = std::move(reads[i]);
            slot.state = Slot::kRead;
        }
        if (freed) fWorkChanged.notify_one();
        fSlotReady.notify_one();
    }
}

// Under the lock: what a slot held is free for others.
void CForkReadAhead::Release(Slot& slot) {
    fHeldBytes -= slot.promised;
    fOpenForks -= slot.mayStayOpen;
}

// Under the lock: a slot leaves the queue without being used.
void CForkReadAhead::Drop(const SlotPtr& slot) {
    if (slot->state == Slot::kRead) {
        Release(*slot);
        slot->read.reset();
    }
    // A slot being read is given back by its worker.
    slot->state = Slot::kGivenUp;
}

// Under the lock: whether a waiting worker would find work. Workers claim
// in plan order, so the slots still planned are the last ones.
bool CForkReadAhead::WorkerWouldFindWork() const {
    return fIdleWorkers > 0 && !fSlots.empty() && fSlots.back()->state == Slot::kPlanned;
}

std::unique_ptr<CReadAheadFork> CForkReadAhead::Take(const FSSpec& spec, bool resourceFork, Int64 length) {
    Refill();
    std::unique_lock<std::mutex> lock(fMutex);
    auto found = std::find_if(fSlots.begin(), fSlots.end(),
                              [&](const SlotPtr& s) { return SameCopy(s->fork, spec, resourceFork, length); });
    if (found == fSlots.end()) return nullptr;
    for (auto it = fSlots.begin(); it != found; ++it)
        Drop(*it);
    SlotPtr slot = *found;
    fSlots.erase(fSlots.begin(), found + 1);
    // No worker got to it yet: the copy reads it itself.
    if (slot->state == Slot::kPlanned) {
        slot->state = Slot::kGivenUp;
        return nullptr;
    }
    if (slot->state != Slot::kRead) {
        lock.unlock();
        StXFreeLevel free;
        lock.lock();
        fSlotReady.wait(lock, [&] { return slot->state == Slot::kRead; });
    }
    Release(*slot);
    const bool wake = WorkerWouldFindWork();
    lock.unlock();
    if (wake) fWorkChanged.notify_one();
    // A fork that could not be opened ahead (out of descriptors, say) is
    // opened again in its turn, which tells the failure that stands then.
    if (!slot->read->Opened()) return nullptr;
    return std::move(slot->read);
}
