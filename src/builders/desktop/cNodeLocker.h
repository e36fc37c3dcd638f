// Holds one node of a desktop database while it is read. A permanent locker
// is bound to one node when it is made; a free locker loads whatever node it
// is asked for, keeping the last. The buffer goes back to the tree with the
// locker.
#pragma once

#include "src/builders/desktop/tDTNode.h"

class CDTBTree;

class cNodeLocker {
public:
    // A permanent locker of node.
    cNodeLocker(CDTBTree* tree, long node);
    // A free locker.
    explicit cNodeLocker(CDTBTree* tree);
    ~cNodeLocker();
    cNodeLocker(const cNodeLocker&) = delete;
    cNodeLocker& operator=(const cNodeLocker&) = delete;

    // The node now held; a permanent locker keeps its own node.
    tDTNode* Load(long node);
    tDTNode* GetNode() const { return fNode; }
    long GetNodeNumber() const { return fNodeNumber; }

private:
    long fNodeNumber = -1;
    tDTNode* fNode = nullptr;
    void* fBuffer = nullptr;
    unsigned char fPermanent = 0;
    CDTBTree* fTree;
};
