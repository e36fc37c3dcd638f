// A pass over many items of a tree that the pass itself does not change: the
// check of a disc's files before a write, their copy into the write's cache.
// While one lives on a thread, the File Manager on that thread reads each
// folder once to tell whether a name, or its AppleDouble partner "._name", is
// there, and keeps the last items it looked at, instead of asking the disk
// again for every call about the same item. An item that someone else
// changes during the pass is seen as the pass first saw it, as it would be
// had it changed a moment after the pass; what the File Manager changes
// itself forgets what was kept.
//
// Only the last few folders and items are kept, so a pass over a tree of any
// size holds a few folders' names at most. A pass that must see each item as
// it is at every look (one that compares a file before and after copying it)
// keeps the folders' names only.
#pragma once

#include "files/catalog/FSStat.h"

#include <array>
#include <string>
#include <unordered_set>

class FSTreePass {
public:
    enum Keep { kNamesAndItems, kNamesOnly, kItemsOnly };
    explicit FSTreePass(Keep keep = kNamesAndItems);
    ~FSTreePass();
    FSTreePass(const FSTreePass&) = delete;
    FSTreePass& operator=(const FSTreePass&) = delete;

    // The innermost pass on this thread, or null.
    static FSTreePass* Current();
    // True only when the folder (a path ending in '/') was read and had no
    // entry of that name then; false also when it could not be read.
    static bool Lacks(const std::string& folder, const std::string& name);
    // The item's stat as looked up earlier in the pass.
    static bool Recall(const std::string& path, FSStat& st);
    static void Remember(const std::string& path, const FSStat& st);
    // Drops what every pass on this thread kept: the items, and the folders'
    // names too when names changed.
    static void Forget(bool namesChanged);

private:
    struct Folder {
        std::string path;
        std::unordered_set<std::string> names;
        bool read = false;
    };
    struct Item {
        std::string path;
        FSStat st;
    };
    static constexpr size_t kFolders = 4;
    static constexpr size_t kItems = 4;

    const Folder& FolderAt(const std::string& path);
    void Drop(bool names);

    FSTreePass* fOuter;
    bool fKeepItems;
    bool fKeepNames;
    std::array<Folder, kFolders> fFolders;
    size_t fNextFolder = 0;
    std::array<Item, kItems> fItems;
    size_t fNextItem = 0;
};
