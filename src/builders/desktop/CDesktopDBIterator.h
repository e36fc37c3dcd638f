// Walks the leaf records of a desktop database: along the leaf chain from
// the header's first leaf, or node by node from node 1. Either way it visits
// at most as many nodes as the tree has after its header, so a chain that
// loops ends.
#pragma once

#include "base/MacTypes.h"
#include "src/builders/desktop/cNodeLocker.h"
#include "src/builders/desktop/tDTNode.h"

class CDesktopDB;

class CDesktopDBIterator {
public:
    CDesktopDBIterator(CDesktopDB* db, unsigned char followLeafChain);

    // Back to the first node; -3 when the header counts no nodes.
    void Reset();
    // The next leaf record, its key pointing into the database; false when
    // there is none. Along the chain, a node marked free raises -3.
    bool GetNextRecord(tDesktopDBKey** key, short* size);

private:
    // Leaves the current node for the next one to visit.
    void NextNode(const tDTNode* node);

    long fNodesRemaining = 0;
    long fCurrentNode = 0;
    short fCurrentRecord = 0;
    short fNextRecord = 0;
    CDesktopDB* fDB;
    cNodeLocker fLocker;
    UInt32 fFirstLeafNode = 0;
    unsigned char fFollowLeafChain;
};
