// Catalog IDs for an HFS volume made from the tree: an HFS volume may keep
// the IDs of one source volume (so that aliases into it still resolve) and
// then needs fresh IDs, above all those in use, for everything else.
#include "src/builders/iso/CISODir.h"

#include "src/builders/hfs/CLeafNodeList.h"
#include "src/builders/iso/tISOCatalogID.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/messages/CProgressIndicator.h"

#include <algorithm>

namespace {

// HFS fixes the root folder's catalog ID at this value.
constexpr UInt32 kRootCatalogID = 2;

// An entry without a file reference belongs to no volume, so it matches only when volume is 0.
bool FileIsFrom(const tISONode& node, short volume) {
    if (volume == 0) return true;
    return (node.flagsC & kISONodeFileReference) && node.fileRef.vRefNum == volume;
}

} // namespace

// A folder's ID is kept twice, in its entry and in the directory object, and both must agree.
// Index 0 changes only the object; the entry in the parent keeps its old value.
void CISODir::SetCatalogID(long index, UInt32 id) {
    if (index == 0) {
        fCatalogID = id;
        return;
    }
    if (!IsEntry(index)) return;
    tISONode* node = Entry(index);
    node->catalogID = id;
    if (node->subdirectory) node->subdirectory->fCatalogID = id;
}

void CISODir::GetCatalogIDList(CArray& list, short volume) {
    if (volume == 0 || fSourceVolume == volume) {
        tISOCatalogID own = {fID, 0, fCatalogID};
        list.Add(&own);
    }
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        // A folder is left to the recursion below, where it reports itself with index 0. Adding it
        // here as well would list it twice.
        if (node->subdirectory || !FileIsFrom(*node, volume)) continue;
        tISOCatalogID item = {fID, SInt32(i), node->catalogID};
        list.Add(&item);
    }
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->GetCatalogIDList(list, volume);
}

// The value is only ever raised, so the caller must set a start value. Folders from other volumes
// are still searched, since they may hold files from this one.
void CISODir::FindHighestCatalogID(short volume, UInt32& highest) {
    if (volume == 0 || fSourceVolume == volume) highest = std::max(highest, fCatalogID);
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        if (node->subdirectory)
            node->subdirectory->FindHighestCatalogID(volume, highest);
        else if (FileIsFrom(*node, volume))
            highest = std::max(highest, node->catalogID);
    }
}

// IDs are given out depth first in table order. With volume 0, next at 16 and a root holding file
// a, folder B with file b, then file c, the root uses up 16 but becomes 2, a gets 17, B 18, b 19,
// c 20, and next ends at 21. Kept IDs are not compared with new ones, so next must start above
// them.
void CISODir::StreamLineCatalogIDs(short volume, UInt32& next) {
    if (volume == 0 || fSourceVolume != volume) fCatalogID = next++;
    if (!fParent) fCatalogID = kRootCatalogID;
    for (long i = 1; i <= fCount; ++i) {
        // Volume 0 is tested first because FileIsFrom accepts every file for 0, which here would
        // mean keeping all the IDs.
        tISONode* node = Entry(i);
        if (node->subdirectory)
            node->subdirectory->StreamLineCatalogIDs(volume, next);
        else if (volume == 0 || !FileIsFrom(*node, volume))
            node->catalogID = next++;
    }
    // Copies each subfolder's ID, new or kept, into the entry that describes it.
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        if (node->subdirectory) node->catalogID = node->subdirectory->fCatalogID;
    }
}

void CISODir::CreateLeafNodeList(CLeafNodeList* list, CProgressIndicator* progress, bool fileThreads) {
    // The last argument tells a thread (true) from a record (false).
    list->AddItem(this, 0, true);
    // Other folders' records come as entries of their parents.
    if (!fParent) list->AddItem(this, 0, false);
    for (long i = 1; i <= fCount; ++i) {
        list->AddItem(this, i, false);
        if (progress) progress->UpdateProgress(1);
        tISONode* node = Entry(i);
        // A subfolder's thread is added when this method runs on the subfolder itself, so only
        // files go on from here.
        if (node->subdirectory) continue;
        if (fileThreads) {
            node->flagsB |= kISONodeFileThread;
            list->AddItem(this, i, true);
        } else {
            // Clears a mark left by an earlier pass with threads, since GetDirItemInfo reports
            // this flag.
            node->flagsB &= UInt8(~kISONodeFileThread);
        }
    }
}

void CISODir::CreateLeafNodeListAll(CLeafNodeList* list, CProgressIndicator* progress, bool fileThreads) {
    CreateLeafNodeList(list, progress, fileThreads);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->CreateLeafNodeListAll(list, progress, fileThreads);
}
