// A walk over a tree of folders that reads ahead: while one lives on a thread,
// the folders below its root that the thread lists (FSOpenIterator) have been
// read on worker threads before it asks: each folder's names, each
// item's look (statx) and, for a folder, how many items it holds. The workers
// go in the order of a walk that lists a folder whole and then its subfolders
// one by one, each in the order its folder lists them; the thread takes each
// folder once, in that order, and a folder it asks for out of turn, or one no
// worker reached, it reads itself. What a worker saw is what the thread would
// have seen a moment earlier: errors included, so the thread meets each one
// at the same item as when it reads the folder itself.
//
// What is held is bounded: workers list no further folder once about kWindow
// items wait for the thread. The thread never waits for a worker that has not
// started on what it needs; it lists the folder or looks at its items itself.
#pragma once

#include "files/catalog/FSFolderListing.h"
#include "files/catalog/FSItem.h"
#include "files/Files.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class FSTreeReadAhead {
public:
    // One item of a folder as a worker saw it.
    struct Look {
        int err = 0; // the errno of the look; st is valid when 0
        FSStat st;
        UInt32 valence = 0; // the items a folder's listing shows (0 when it cannot be read)
    };

    static constexpr size_t kWindow = 2048;
    static constexpr size_t kChunk = 32;

    // Reads ahead below the folder; does nothing when it is not one.
    explicit FSTreeReadAhead(const FSRef& root);
    ~FSTreeReadAhead();
    FSTreeReadAhead(const FSTreeReadAhead&) = delete;
    FSTreeReadAhead& operator=(const FSTreeReadAhead&) = delete;

    // The innermost read-ahead on this thread, or null.
    static FSTreeReadAhead* Current();
    // The folder's listing and a look for each of its items, or false when it
    // was not read ahead (another folder now at its place included). Folders
    // before it in the walk are given up.
    bool Take(const FSItem& folder, FSFolderListing& listing, std::vector<Look>& looks);

private:
    struct Folder;
    using FolderPtr = std::shared_ptr<Folder>;
    using Key = std::vector<UInt32>; // the indexes that lead to it from the root
    // A folder's listing, or a chunk of its items' looks.
    struct Job {
        FolderPtr folder;
        bool listing = false;
        size_t begin = 0, end = 0;
    };
    struct Unreadable {};

    void Work();
    void Add(FolderPtr folder);
    bool Claim(Job& job);
    bool ClaimFrom(const FolderPtr& folder, Job& job);
    void Do(const Job& job, std::vector<FolderPtr>& found);
    bool TryDo(const Job& job, std::vector<FolderPtr>& found);
    void Finish(const Job& job, bool done, std::vector<FolderPtr>& found);
    void Drop(const FolderPtr& folder);
    void DropBefore(const Key& key);

    FSTreeReadAhead* fOuter;
    std::mutex fMutex;
    std::condition_variable fWork; // workers wait for a chunk and room
    std::condition_variable fDone; // Take waits for the chunks under way
    std::map<Key, FolderPtr> fByKey;                      // read and not yet taken, in walk order
    std::map<Key, FolderPtr> fPending;                    // with a job no one has claimed yet
    std::unordered_map<std::string, FolderPtr> fByPath;
    size_t fHeld = 0; // folders found and items listed, not yet taken or given up
    bool fStopping = false;
    std::vector<std::thread> fWorkers;
};
