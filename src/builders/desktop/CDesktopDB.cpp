#include "src/builders/desktop/CDesktopDB.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/builders/hfs/CBTree.h"
#include "src/foundation/core/Fail.h"

CDesktopDB::CDesktopDB(char** data) : fNumNodes(0), fData(data) {
    if (!fData) Fail(paramErr);
    fNumNodes = long(GetHandleSize(fData)) / kNodeSize;
    if (fNumNodes < 1) Fail(CBTree::kBadTreeErr);
    TreeInit();
}

CDesktopDB::~CDesktopDB() {
    // The header's locker gives its buffer back through this object, so it
    // must go while this object is still whole.
    TreeFinish();
    if (fBuffersInUse > 0) HUnlock(fData);
}

void* CDesktopDB::NewNodeBuffer() {
    if (fBuffersInUse++ == 0) HLock(fData);
    // The nodes are read in place; the buffer only stands for the lock.
    return nullptr;
}

tDTNode* CDesktopDB::LoadNode(void*, long node) {
    if (node < 0 || node >= fNumNodes) Fail(CBTree::kBadTreeErr);
    return reinterpret_cast<tDTNode*>(*fData + node * kNodeSize);
}

void CDesktopDB::DisposeNodeBuffer(void*) {
    if (fBuffersInUse <= 0) Fail(kInconsistentErr);
    if (--fBuffersInUse == 0) HUnlock(fData);
}

void CDesktopDB::Finish() {
    TreeFinish();
    if (fBuffersInUse != 0) Fail(kInconsistentErr);
}
