/*
 * Keeps folder listings and item stats for the passes alive on a thread, which form a stack
 * through fOuter. Lacks answers from a folder's listing, reading it when it is not kept; Recall
 * and Remember serve the stats; Forget empties the passes on the stack. The stack belongs to one
 * thread, so it takes no lock, and passes must end in the reverse order of their start.
 */
#include "files/catalog/FSTreePass.h"

#include <cerrno>
#include <dirent.h>

namespace {
thread_local FSTreePass* tCurrent = nullptr;
}

FSTreePass::FSTreePass(Keep keep)
    : fOuter(tCurrent), fKeepItems(keep != kNamesOnly), fKeepNames(keep != kItemsOnly) {
    tCurrent = this;
}

FSTreePass::~FSTreePass() { tCurrent = fOuter; }

FSTreePass* FSTreePass::Current() { return tCurrent; }

const FSTreePass::Folder& FSTreePass::FolderAt(const std::string& path) {
    for (const Folder& folder : fFolders)
        if (!folder.path.empty() && folder.path == path) return folder;
    Folder& folder = fFolders[fNextFolder];
    // The slots are reused in turn, so a fifth folder overwrites the first, and a returned
    // reference describes its folder only until then.
    fNextFolder = (fNextFolder + 1) % kFolders;
    folder.path = path;
    folder.names.clear();
    folder.read = false;
    DIR* dir = opendir(path.c_str());
    if (!dir) return folder;
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart.
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) break;
        folder.names.emplace(entry->d_name);
    }
    // A listing cut short by an error may lack names that are there.
    folder.read = errno == 0;
    closedir(dir);
    return folder;
}

bool FSTreePass::Lacks(const std::string& folder, const std::string& name) {
    FSTreePass* pass = tCurrent;
    // An inner pass that keeps no names leaves the question to an outer one.
    while (pass && !pass->fKeepNames)
        pass = pass->fOuter;
    if (!pass || folder.empty() || folder.back() != '/') return false;
    const Folder& listing = pass->FolderAt(folder);
    return listing.read && listing.names.count(name) == 0;
}

bool FSTreePass::Recall(const std::string& path, FSStat& st) {
    FSTreePass* pass = tCurrent;
    // Only the innermost pass counts here: a names-only pass must not be given stats that an outer
    // one kept.
    if (!pass || !pass->fKeepItems) return false;
    for (const Item& item : pass->fItems) {
        if (item.path.empty() || item.path != path) continue;
        st = item.st;
        return true;
    }
    return false;
}

void FSTreePass::Remember(const std::string& path, const FSStat& st) {
    FSTreePass* pass = tCurrent;
    if (!pass || !pass->fKeepItems) return;
    Item& item = pass->fItems[pass->fNextItem];
    pass->fNextItem = (pass->fNextItem + 1) % kItems;
    item.path = path;
    item.st = st;
}

void FSTreePass::Drop(bool names) {
    for (Item& item : fItems)
        item.path.clear();
    if (!names) return;
    for (Folder& folder : fFolders) {
        folder.path.clear();
        folder.names.clear();
    }
}

void FSTreePass::Forget(bool namesChanged) {
    for (FSTreePass* pass = tCurrent; pass; pass = pass->fOuter)
        pass->Drop(namesChanged);
}
