/*
 * Walks the layout's items in order and hands out, one at a time, the forks to read ahead. Next
 * refills a two-fork buffer through ForksOf when it runs dry, passing over items that yield none.
 * The position only moves forward, so one plan serves one walk.
 */
#include "src/builders/iso/CISOCacheReadPlan.h"

#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISOLayout.h"

bool CISOCacheReadPlan::Next(Fork& out) {
    while (fPendingNext == fPendingCount) {
        if (fItem >= fLayout.GetNumItems()) return false;
        fPendingCount = ForksOf(++fItem);
        fPendingNext = 0;
    }
    out = fPending[fPendingNext++];
    return true;
}

// The same choice as the caching's own walk, resource fork first, named by
// the same spec the cache is given.
int CISOCacheReadPlan::ForksOf(long item) {
    const tLayoutInfo& info = *fLayout.GetItemPtr(item);
    CISODir* dir = info.dirID ? CISODir::ID2Dir(info.dirID) : nullptr;
    const tISONode* node = dir && info.entry >= 1 ? dir->GetNodePtr(info.entry) : nullptr;
    if (!node || node->subdirectory || !NodeCanBeCached(*node)) return 0;
    FSSpec spec;
    if (dir->GetFSSpec(info.entry, &spec) != noErr) return 0;
    int count = 0;
    // Take is asked last, so the counter sees only forks that are wanted and not empty.
    if (fWithResourceForks && node->resourceLength >= 1 && fCounter.Take(Int64(node->resourceLength), fItemLimit))
        fPending[count++] = Fork{spec, true, Int64(node->resourceLength)};
    if (node->dataLength > Int64(0) && fCounter.Take(node->dataLength, fItemLimit))
        fPending[count++] = Fork{spec, false, node->dataLength};
    return count;
}
