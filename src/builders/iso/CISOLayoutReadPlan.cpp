/*
 * Hands out one fork per call, walking the layout in order and refilling a two-slot buffer from
 * each item. Padding, directories not found and items without forks are passed over by the loop.
 */
#include "src/builders/iso/CISOLayoutReadPlan.h"

#include "src/builders/iso/CISODir.h"
#include "src/builders/iso/CISOLayout.h"

bool CISOLayoutReadPlan::Next(Fork& out) {
    while (fPendingNext == fPendingCount) {
        if (fItem >= fLayout.GetNumItems()) return false;
        UInt32 dirID = 0;
        long entry = 0;
        fLayout.GetNode(++fItem, &dirID, &entry);
        CISODir* dir = dirID ? CISODir::ID2Dir(dirID) : nullptr;
        fPendingCount = dir ? dir->GetFileForks(entry, fFlags, fPending) : 0;
        fPendingNext = 0;
    }
    out = fPending[fPendingNext++];
    return true;
}
