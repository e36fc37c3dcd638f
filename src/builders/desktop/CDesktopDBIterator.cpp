#include "src/builders/desktop/CDesktopDBIterator.h"

#include "src/builders/hfs/CBTree.h"
#include "src/builders/desktop/CDesktopDB.h"
#include "src/foundation/core/Fail.h"

#include <algorithm>

CDesktopDBIterator::CDesktopDBIterator(CDesktopDB* db, unsigned char followLeafChain)
    : fDB(db), fLocker(db), fFollowLeafChain(followLeafChain) {
    Reset();
}

void CDesktopDBIterator::Reset() {
    long total = long(fDB->GetTotalNodes());
    if (total - 1 < 0) Fail(CDTBTree::kInconsistentErr);
    // The header may claim more nodes than the file holds.
    fNodesRemaining = std::min(total, fDB->GetNumNodes()) - 1;
    fFirstLeafNode = fDB->GetFirstLeafNode();
    fCurrentNode = fFollowLeafChain ? long(fFirstLeafNode) : 1;
    fCurrentRecord = 0;
    fNextRecord = 0;
}

bool CDesktopDBIterator::GetNextRecord(tDesktopDBKey** key, short* size) {
    while (fNodesRemaining > 0) {
        // A chain ends at link 0 (the header is never a leaf).
        if (fFollowLeafChain && fCurrentNode == 0) return false;
        tDTNode* node = fLocker.Load(fCurrentNode);
        if (!fDB->NodeIsUsed(fCurrentNode)) {
            if (fFollowLeafChain) Fail(CDTBTree::kInconsistentErr);
        } else if (CDTBTree::NodeKind(node) == CBTree::kLeafNode && fNextRecord < CDTBTree::NumRecords(node)) {
            fCurrentRecord = fNextRecord++;
            if (key) *key = node->bytes + CDTBTree::RecordOffset(node, fCurrentRecord);
            if (size) *size = short(CDTBTree::RecordSize(node, fCurrentRecord));
            return true;
        }
        NextNode(node);
    }
    return false;
}

void CDesktopDBIterator::NextNode(const tDTNode* node) {
    --fNodesRemaining;
    fNextRecord = 0;
    fCurrentNode = fFollowLeafChain ? long(CDTBTree::ForwardLink(node)) : fCurrentNode + 1;
}
