/*
 * Gathers IDs during a tree walk, skipping folders, entries without a file reference and other
 * volumes.
 */
#include "src/builders/iso/CFileIDCollector.h"

#include "src/builders/iso/tISONode.h"
#include "src/foundation/collections/CArray.h"

void CFileIDCollector::Visit(CISODir&, long, tISONode& node) {
    if (node.subdirectory || !(node.flagsC & kISONodeFileReference) || node.fileRef.vRefNum != fVolume) return;
    UInt32 id = node.catalogID;
    fIDs.Add(&id);
}
