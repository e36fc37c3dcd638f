// The open forks by reference number (1 to 32767). A fork open for writing
// keeps other writers out unless both asked for shared writing. Entries are
// shared pointers, so a fork being read or written stays valid while another
// thread closes it.
#pragma once

#include "files/forks/FSForkControlBlock.h"

#include <map>
#include <memory>
#include <mutex>

class FSForkTable {
public:
    static FSForkTable& Shared();

    // Gives the fork its reference number; opWrErr when another writer is in
    // the way, tmfoErr when every number is taken.
    OSErr Add(const std::shared_ptr<FSForkControlBlock>& fork);
    std::shared_ptr<FSForkControlBlock> Find(SInt16 refNum);
    std::shared_ptr<FSForkControlBlock> Remove(SInt16 refNum);

    // kFSNodeDataOpenMask, kFSNodeResOpenMask and kFSNodeForkOpenMask of a node.
    UInt16 OpenFlags(SInt16 vRefNum, UInt32 nodeID);
    bool AnyOpenOnVolume(SInt16 vRefNum);
    // The forks follow their contents when two files swap them.
    void SwapNodes(SInt16 vRefNum, UInt32 id1, UInt32 id2);
    // The index-th open fork (from 1) of the volume (0: of any volume), in
    // reference-number order.
    std::shared_ptr<FSForkControlBlock> Nth(SInt16 vRefNum, int index);

private:
    FSForkTable() = default;

    std::mutex fMutex;
    std::map<SInt16, std::shared_ptr<FSForkControlBlock>> fForks;
    SInt16 fNext = 1;
};
