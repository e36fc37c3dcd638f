#include "files/catalog/FSTreeReadAhead.h"

#include "base/ReadAheadWorkers.h"
#include "files/catalog/FSCatalog.h"

#include <algorithm>
#include <new>

namespace {

thread_local FSTreeReadAhead* tCurrent = nullptr;

} // namespace

struct FSTreeReadAhead::Folder {
    Key key;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    enum State { kUnlisted, kListing, kListed } state = kUnlisted;
    FSFolderListing listing;
    std::vector<Look> looks; // one an item of the listing, once listed
    size_t next = 0;         // the first item no one has claimed
    size_t busy = 0;         // jobs under way
    bool dropped = false;

    size_t Items() const { return looks.size(); }
    bool HasJob() const { return state == kUnlisted || (state == kListed && next < Items()); }
};

FSTreeReadAhead::FSTreeReadAhead(const FSRef& root) : fOuter(tCurrent) {
    tCurrent = this;
    FSItem item;
    if (FSCatalog::ResolveFolder(&root, item) != noErr) return;
    auto folder = std::make_shared<Folder>();
    folder->path = item.path;
    folder->dev = item.st.dev;
    folder->ino = item.st.ino;
    Add(folder);
    for (unsigned i = ReadAheadWorkerCount(); i > 0; --i)
        fWorkers.emplace_back([this] { Work(); });
}

FSTreeReadAhead::~FSTreeReadAhead() {
    {
        std::lock_guard<std::mutex> lock(fMutex);
        fStopping = true;
    }
    fWork.notify_all();
    for (std::thread& worker : fWorkers)
        worker.join();
    tCurrent = fOuter;
}

FSTreeReadAhead* FSTreeReadAhead::Current() { return tCurrent; }

// Under the lock: a folder found, to be listed in its turn.
void FSTreeReadAhead::Add(FolderPtr folder) {
    ++fHeld;
    fByPath[folder->path] = folder;
    fPending[folder->key] = folder;
    fByKey[folder->key] = std::move(folder);
}

// Under the lock: the folder's next job, when it has one.
bool FSTreeReadAhead::ClaimFrom(const FolderPtr& folder, Job& job) {
    job.folder = folder;
    if (folder->state == Folder::kUnlisted) {
        folder->state = Folder::kListing;
        job.listing = true;
    } else if (folder->state == Folder::kListed && folder->next < folder->Items()) {
        job.listing = false;
        job.begin = folder->next;
        job.end = std::min(job.begin + kChunk, folder->Items());
        folder->next = job.end;
    } else {
        return false;
    }
    ++folder->busy;
    if (!folder->HasJob()) fPending.erase(folder->key);
    return true;
}

// Under the lock: the first job in the walk's order. A folder's listing
// waits for room; its items, counted with the listing, never do.
bool FSTreeReadAhead::Claim(Job& job) {
    for (auto& [key, folder] : fPending) {
        if (folder->state == Folder::kUnlisted && fHeld >= kWindow) continue;
        if (ClaimFrom(folder, job)) return true;
    }
    return false;
}

// Outside the lock: the job's part of the folder is this thread's alone.
void FSTreeReadAhead::Do(const Job& job, std::vector<FolderPtr>& found) {
    Folder& folder = *job.folder;
    if (job.listing) {
        if (folder.listing.Read(folder.path) != 0) throw Unreadable();
        folder.looks.resize(folder.listing.Items().size());
        return;
    }
    const std::vector<std::string>& names = folder.listing.Items();
    for (size_t i = job.begin; i < job.end; ++i) {
        Look& look = folder.looks[i];
        std::string path = folder.path == "/" ? "/" + names[i] : folder.path + "/" + names[i];
        look.err = FSStat::Of(path, false, look.st);
        if (look.err || !look.st.IsDirectory()) continue;
        // A folder's count comes with its own listing, which the walk reads
        // itself when this one cannot be read.
        FSFolderListing count;
        if (count.Read(path) != 0) continue;
        look.valence = UInt32(count.Items().size());
        auto sub = std::make_shared<Folder>();
        sub->key = folder.key;
        sub->key.push_back(UInt32(i));
        sub->path = std::move(path);
        sub->dev = look.st.dev;
        sub->ino = look.st.ino;
        found.push_back(std::move(sub));
    }
}

// Does the job; false when it failed (no memory, a listing that cannot be
// read): the walking thread then reads the folder itself.
bool FSTreeReadAhead::TryDo(const Job& job, std::vector<FolderPtr>& found) {
    try {
        Do(job, found);
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const Unreadable&) {
    }
    found.clear();
    return false;
}

// Under the lock.
void FSTreeReadAhead::Finish(const Job& job, bool done, std::vector<FolderPtr>& found) {
    Folder& folder = *job.folder;
    --folder.busy;
    if (!done) Drop(job.folder);
    if (job.listing && !folder.dropped) {
        folder.state = Folder::kListed;
        fHeld += folder.Items();
        if (folder.HasJob()) fPending[folder.key] = job.folder;
    }
    // A folder given up will not be asked for, nor will anything below it.
    if (!folder.dropped)
        for (FolderPtr& sub : found)
            Add(std::move(sub));
    found.clear();
    fDone.notify_all();
    fWork.notify_all();
}

void FSTreeReadAhead::Work() {
    std::unique_lock<std::mutex> lock(fMutex);
    std::vector<FolderPtr> found;
    for (;;) {
        Job job;
        fWork.wait(lock, [&] { return fStopping || Claim(job); });
        if (!job.folder) return;
        lock.unlock();
        bool done = TryDo(job, found);
        lock.lock();
        Finish(job, done, found);
    }
}

// Under the lock.
void FSTreeReadAhead::Drop(const FolderPtr& folder) {
    if (folder->dropped) return;
    folder->dropped = true;
    fHeld -= 1 + (folder->state == Folder::kListed ? folder->Items() : 0);
    fPending.erase(folder->key);
    fByKey.erase(folder->key);
    auto at = fByPath.find(folder->path);
    if (at != fByPath.end() && at->second == folder) fByPath.erase(at);
    fWork.notify_all();
}

// Under the lock: the walk has passed these.
void FSTreeReadAhead::DropBefore(const Key& key) {
    while (!fByKey.empty() && fByKey.begin()->first < key)
        Drop(FolderPtr(fByKey.begin()->second));
}

bool FSTreeReadAhead::Take(const FSItem& folder, FSFolderListing& listing, std::vector<Look>& looks) {
    std::unique_lock<std::mutex> lock(fMutex);
    auto at = fByPath.find(folder.path);
    if (at == fByPath.end()) return false;
    FolderPtr found = at->second;
    DropBefore(found->key);
    if (found->dev != folder.st.dev || found->ino != folder.st.ino) {
        Drop(found);
        return false;
    }
    // What no worker has started on, this thread does itself.
    std::vector<FolderPtr> subs;
    for (;;) {
        Job job;
        if (!found->dropped && ClaimFrom(found, job)) {
            lock.unlock();
            bool done = TryDo(job, subs);
            lock.lock();
            Finish(job, done, subs);
            continue;
        }
        if (found->dropped || found->busy == 0) break;
        // A worker is listing it, or looking at some of its items.
        fDone.wait(lock);
    }
    if (found->dropped) return false;
    listing = std::move(found->listing);
    looks = std::move(found->looks);
    Drop(found);
    return true;
}
