/*
 * Looks files up on worker threads ahead of the thread that checks them, and returns the answers
 * in the plan's order. Refill queues files in runs; a worker claims a run under the lock, looks
 * its files up without it, then stores the answers and marks the run done, which Take waits for.
 * fMutex guards the queue's changes, the run states and the stop flag.
 */
#include "src/builders/iso/CISOCheckAhead.h"

#include "base/MacErrors.h"
#include "base/ReadAheadWorkers.h"
#include "files/catalog/FSTreePass.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

bool SameFile(const FSSpec& a, const FSSpec& b) {
    // The length byte is compared along with the characters: for "a.txt" that is 6 bytes.
    return a.vRefNum == b.vRefNum && a.parID == b.parID &&
           std::memcmp(a.name, b.name, size_t(a.name[0]) + 1) == 0;
}

} // namespace

struct CISOCheckAhead::Run {
    // Not changed once the run is queued, so a worker may read it without the lock.
    std::vector<FSSpec> files;
    std::vector<tISOFileLook> looks;
    enum State { kNamed, kLooking, kDone } state = kNamed;
};

CISOCheckAhead::CISOCheckAhead(Plan plan) : fPlan(std::move(plan)) {
    Refill();
    // Threads start only for at least one full run: 127 files start none, 128 do.
    if (fRuns.size() < 2 && (fRuns.empty() || fRuns.front()->files.size() < kRun)) return;
    for (unsigned i = ReadAheadWorkerCount(); i > 0; --i)
        fWorkers.emplace_back([this] { Work(); });
}

CISOCheckAhead::~CISOCheckAhead() {
    {
        // Set under the lock, so a worker between its test and its wait cannot miss the wake-up.
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWorkChanged.notify_all();
    for (std::thread& worker : fWorkers)
        worker.join();
}

tISOFileLook CISOCheckAhead::Look(const FSSpec& spec) {
    tISOFileLook look;
    FSRef ref;
    FSCatalogInfo info;
    if ((look.result = FSpMakeFSRef(&spec, &ref)) != noErr) return look;
    look.result = FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr);
    if (look.result != noErr) return look;
    look.dataLength = info.dataLogicalSize;
    look.resourceLength = info.rsrcLogicalSize;
    look.createDate = info.createDate.lowSeconds;
    look.contentModDate = info.contentModDate.lowSeconds;
    look.attributeModDate = info.attributeModDate.lowSeconds;
    look.accessDate = info.accessDate.lowSeconds;
    look.backupDate = info.backupDate.lowSeconds;
    return look;
}

// The plan is asked here, outside the lock, and the runs it fills are handed
// over under it. Only the checking thread adds or removes runs.
void CISOCheckAhead::Refill() {
    // With 33 runs queued nothing happens; at 32 the queue is filled up to 64 again, so the plan
    // is asked in batches.
    if (fPlanEnded || fRuns.size() > kRunsAhead / 2) return;
    std::vector<RunPtr> more;
    while (!fPlanEnded && fRuns.size() + more.size() < kRunsAhead) {
        auto run = std::make_shared<Run>();
        run->files.reserve(kRun);
        FSSpec spec;
        while (run->files.size() < kRun && !(fPlanEnded = !fPlan(spec)))
            run->files.push_back(spec);
        if (!run->files.empty()) more.push_back(std::move(run));
    }
    if (more.empty()) return;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fRuns.insert(fRuns.end(), more.begin(), more.end());
    }
    fWorkChanged.notify_all();
}

tISOFileLook CISOCheckAhead::Take(const FSSpec& file) {
    std::unique_lock<std::mutex> lock(fMutex);
    // A used-up run is dropped only at the next call. The lock is released around Refill, which
    // takes the same non-recursive mutex itself.
    if (!fRuns.empty() && fTaken == fRuns.front()->files.size()) {
        fRuns.pop_front();
        fTaken = 0;
        lock.unlock();
        Refill();
        lock.lock();
    }
    // On a mismatch fTaken stays put, so the plan's file is still expected at the next call.
    if (fRuns.empty() || !SameFile(fRuns.front()->files[fTaken], file)) {
        lock.unlock();
        return Look(file);
    }
    RunPtr run = fRuns.front();
    if (fWorkers.empty()) {
        // Too few files to be worth a thread: each is looked at in its turn.
        ++fTaken;
        lock.unlock();
        return Look(file);
    }
    fRunDone.wait(lock, [&] { return run->state == Run::kDone; });
    return run->looks[fTaken++];
}

// The first run no worker has taken yet; none when stopping.
CISOCheckAhead::RunPtr CISOCheckAhead::Claim(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (fStopping) return nullptr;
        auto it = std::find_if(fRuns.begin(), fRuns.end(),
                               [](const RunPtr& run) { return run->state == Run::kNamed; });
        if (it != fRuns.end()) {
            (*it)->state = Run::kLooking;
            return *it;
        }
        fWorkChanged.wait(lock);
    }
}

void CISOCheckAhead::Work() {
    // A folder's names answer the looks for partners and short names, and the
    // lookup's own look serves the catalog information.
    FSTreePass pass;
    std::unique_lock<std::mutex> lock(fMutex);
    for (RunPtr run; (run = Claim(lock));) {
        lock.unlock();
        std::vector<tISOFileLook> looks(run->files.size());
        for (size_t i = 0; i < run->files.size(); ++i) {
            try {
                looks[i] = Look(run->files[i]);
            } catch (const std::bad_alloc&) {
                // An exception leaving a thread would end the program, so lack of memory becomes
                // this file's result.
                looks[i].result = memFullErr;
            }
        }
        lock.lock();
        run->looks = std::move(looks);
        run->state = Run::kDone;
        fRunDone.notify_all();
    }
}
