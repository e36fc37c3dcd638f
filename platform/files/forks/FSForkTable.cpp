/*
 * Keeps the process-wide list of open forks and hands out their reference numbers. Add refuses
 * conflicting writers and enters the fork, Find lends it out, and Remove takes it off the list and
 * gives it back. One mutex guards the map and the number counter, but not what a caller later does
 * with a fork it was handed.
 */
#include "files/forks/FSForkTable.h"

#include "files/Files.h"

FSForkTable& FSForkTable::Shared() {
    // Never deleted, so the table can still be used while other static objects are being destroyed
    // at exit.
    static FSForkTable* table = new FSForkTable;
    return *table;
}

OSErr FSForkTable::Add(const std::shared_ptr<FSForkControlBlock>& fork) {
    std::lock_guard lock(fMutex);
    if (fork->canWrite) {
        for (auto& [refNum, other] : fForks) {
            // The data and resource forks of one file count separately, so each may have its own
            // writer. A fork opened only for reading skips this check.
            bool sameFork = other->vRefNum == fork->vRefNum && other->nodeID == fork->nodeID &&
                            other->resource == fork->resource;
            if (sameFork && other->canWrite && !(other->sharedWrite && fork->sharedWrite)) return opWrErr;
        }
    }
    for (int tries = 0; tries < 32767; ++tries) {
        // Numbering goes on from the last one given and wraps from 32767 to 1, so a number just
        // freed is not normally reused at once.
        SInt16 candidate = fNext;
        fNext = fNext == 32767 ? 1 : SInt16(fNext + 1);
        if (!fForks.count(candidate)) {
            fork->refNum = candidate;
            fForks[candidate] = fork;
            return noErr;
        }
    }
    return tmfoErr;
}

std::shared_ptr<FSForkControlBlock> FSForkTable::Find(SInt16 refNum) {
    std::lock_guard lock(fMutex);
    auto it = fForks.find(refNum);
    return it == fForks.end() ? nullptr : it->second;
}

std::shared_ptr<FSForkControlBlock> FSForkTable::Remove(SInt16 refNum) {
    std::lock_guard lock(fMutex);
    auto it = fForks.find(refNum);
    if (it == fForks.end()) return nullptr;
    // Copied before the erase, so the block outlives its map entry and is not destroyed under the
    // lock.
    std::shared_ptr<FSForkControlBlock> fork = it->second;
    fForks.erase(it);
    return fork;
}

UInt16 FSForkTable::OpenFlags(SInt16 vRefNum, UInt32 nodeID) {
    std::lock_guard lock(fMutex);
    UInt16 flags = 0;
    for (auto& [refNum, fork] : fForks) {
        if (fork->vRefNum == vRefNum && fork->nodeID == nodeID)
            flags |= (fork->resource ? kFSNodeResOpenMask : kFSNodeDataOpenMask) | kFSNodeForkOpenMask;
    }
    return flags;
}

bool FSForkTable::AnyOpenOnVolume(SInt16 vRefNum) {
    std::lock_guard lock(fMutex);
    for (auto& [refNum, fork] : fForks)
        if (fork->vRefNum == vRefNum) return true;
    return false;
}

void FSForkTable::SwapNodes(SInt16 vRefNum, UInt32 id1, UInt32 id2) {
    std::lock_guard lock(fMutex);
    for (auto& [refNum, fork] : fForks) {
        if (fork->vRefNum != vRefNum) continue;
        // The else matters: with two separate tests a fork moved from id1 to id2 would be moved
        // straight back.
        if (fork->nodeID == id1)
            fork->nodeID = id2;
        else if (fork->nodeID == id2)
            fork->nodeID = id1;
    }
}

std::shared_ptr<FSForkControlBlock> FSForkTable::Nth(SInt16 vRefNum, int index) {
    std::lock_guard lock(fMutex);
    int seen = 0;
    for (auto& [refNum, fork] : fForks) {
        if (vRefNum != 0 && fork->vRefNum != vRefNum) continue;
        if (++seen == index) return fork;
    }
    return nullptr;
}
