#include "files/catalog/FSTreeReadAhead.h"

#include "files/catalog/FSCatalog.h"

#include <algorithm>
#include <new>

namespace {

thread_local FSTreeReadAhead* tCurrent = nullptr;

// Looks are system calls that mostly wait on the kernel: a few workers beside
// the walking thread are enough.
unsigned WorkerCount() {
    return std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
}

} // namespace

struct FSTreeReadAhead::Folder {
    Key key;
    std::string path;
    dev_t dev = 0;
    ino_t ino = 0;
    FSFolderListing listing;
    std::vector<Look> looks; // one an item of the listing
    size_t next = 0;         // the first item no one has claimed
    size_t busy = 0;         // chunks being looked at
    bool dropped = false;
};

FSTreeReadAhead::FSTreeReadAhead(const FSRef& root) : fOuter(tCurrent) {
    tCurrent = this;
    FSItem item;
    if (FSCatalog::ResolveFolder(&root, item) != noErr) return;
    auto folder = std::make_shared<Folder>();
    folder->path = item.path;
    folder->dev = item.st.dev;
    folder->ino = item.st.ino;
    if (folder->listing.Read(folder->path) != 0) return;
    Add(folder);
    for (unsigned i = WorkerCount(); i > 0; --i)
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

// Under the lock.
void FSTreeReadAhead::Add(FolderPtr folder) {
    folder->looks.resize(folder->listing.Items().size());
    ++fHeld;
    fByPath[folder->path] = folder;
    if (!folder->looks.empty()) fPending[folder->key] = folder;
    fByKey[folder->key] = std::move(folder);
}

// Under the lock: the next chunk of the folder first in the walk.
void FSTreeReadAhead::ClaimFrom(const FolderPtr& folder, size_t& begin, size_t& end) {
    begin = folder->next;
    end = std::min(begin + kChunk, folder->looks.size());
    folder->next = end;
    ++folder->busy;
    fHeld += end - begin;
    if (end == folder->looks.size()) fPending.erase(folder->key);
}

bool FSTreeReadAhead::Claim(FolderPtr& folder, size_t& begin, size_t& end) {
    if (fStopping || fPending.empty() || fHeld >= kWindow) return false;
    folder = fPending.begin()->second;
    ClaimFrom(folder, begin, end);
    return true;
}

// Outside the lock: a chunk's items are this thread's alone.
void FSTreeReadAhead::LookAt(Folder& folder, size_t begin, size_t end, std::vector<FolderPtr>& found) {
    const std::vector<std::string>& names = folder.listing.Items();
    for (size_t i = begin; i < end; ++i) {
        Look& look = folder.looks[i];
        std::string path = folder.path == "/" ? "/" + names[i] : folder.path + "/" + names[i];
        look.err = FSStat::Of(path, false, look.st);
        if (look.err || !look.st.IsDirectory()) continue;
        // The folder's listing gives its count now and its names later.
        auto sub = std::make_shared<Folder>();
        if (sub->listing.Read(path) != 0) continue;
        look.valence = UInt32(sub->listing.Items().size());
        sub->key = folder.key;
        sub->key.push_back(UInt32(i));
        sub->path = std::move(path);
        sub->dev = look.st.dev;
        sub->ino = look.st.ino;
        found.push_back(std::move(sub));
    }
}

// False when memory ran out on the way.
bool FSTreeReadAhead::TryLookAt(Folder& folder, size_t begin, size_t end, std::vector<FolderPtr>& found) {
    try {
        LookAt(folder, begin, end, found);
        return true;
    } catch (const std::bad_alloc&) {
        found.clear();
        return false;
    }
}

// Under the lock.
void FSTreeReadAhead::Finish(Folder& folder, std::vector<FolderPtr>& found) {
    --folder.busy;
    // A folder given up will not be asked for, nor will anything below it.
    if (!folder.dropped)
        for (FolderPtr& sub : found)
            Add(std::move(sub));
    found.clear();
    fDone.notify_all();
}

void FSTreeReadAhead::Work() {
    std::unique_lock<std::mutex> lock(fMutex);
    FolderPtr folder;
    size_t begin = 0, end = 0;
    std::vector<FolderPtr> found;
    for (;;) {
        fWork.wait(lock, [&] { return fStopping || Claim(folder, begin, end); });
        if (fStopping && !folder) return;
        lock.unlock();
        bool failed = !TryLookAt(*folder, begin, end, found);
        lock.lock();
        // The walking thread reads a folder it was not given itself.
        if (failed) Drop(folder);
        Finish(*folder, found);
        folder.reset();
    }
}

// Under the lock.
void FSTreeReadAhead::Drop(const FolderPtr& folder) {
    if (folder->dropped) return;
    folder->dropped = true;
    fHeld -= 1 + folder->next;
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
    // What no worker has started on, this thread looks at itself.
    std::vector<FolderPtr> subs;
    while (!found->dropped && found->next < found->looks.size()) {
        size_t begin = 0, end = 0;
        ClaimFrom(found, begin, end);
        lock.unlock();
        bool failed = !TryLookAt(*found, begin, end, subs);
        lock.lock();
        if (failed) Drop(found);
        Finish(*found, subs);
    }
    fDone.wait(lock, [&] { return found->busy == 0; });
    if (found->dropped) return false;
    listing = std::move(found->listing);
    looks = std::move(found->looks);
    Drop(found);
    return true;
}
