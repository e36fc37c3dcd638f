#include "src/builders/desktop/cNodeLocker.h"

#include "src/builders/desktop/CDTBTree.h"

cNodeLocker::cNodeLocker(CDTBTree* tree, long node) : fPermanent(1), fTree(tree) {
    fBuffer = fTree->NewNodeBuffer();
    try {
        fNode = fTree->LoadNode(fBuffer, node);
    } catch (...) {
        fTree->DisposeNodeBuffer(fBuffer);
        throw;
    }
    fNodeNumber = node;
}

cNodeLocker::cNodeLocker(CDTBTree* tree) : fTree(tree) { fBuffer = fTree->NewNodeBuffer(); }

cNodeLocker::~cNodeLocker() {
    // Lockers take and give back buffers in pairs, so the count cannot run
    // short here; nothing may leave a destructor.
    try {
        fTree->DisposeNodeBuffer(fBuffer);
    } catch (...) {
    }
}

tDTNode* cNodeLocker::Load(long node) {
    if (fPermanent || node == fNodeNumber) return fNode;
    fNode = fTree->LoadNode(fBuffer, node);
    fNodeNumber = node;
    return fNode;
}
