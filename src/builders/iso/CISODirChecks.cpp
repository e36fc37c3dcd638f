// Checking a tree against the disk: every file entry is looked up again and
// takes the sizes and dates its file has now; entries that are gone or
// cannot be read are listed, not removed.
#include "src/builders/iso/CISODir.h"

#include "base/DateTimeUtils.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/messages/CProgressIndicator.h"

#include <cstring>

namespace {

FSSpec FileSpecOf(const tISONode& node) {
    FSSpec spec{};
    spec.vRefNum = node.fileRef.vRefNum;
    spec.parID = SInt32(node.fileRef.parID);
    std::memcpy(spec.name, node.fileRef.name, size_t(node.fileRef.name[0]) + 1);
    return spec;
}

// A file entry with no source at all: a memory or virtual file read back from
// a document, which keeps no data for them.
bool HasNoSource(const tISONode& node) {
    if (node.flagsC & (kISONodeFileReference | kISONodeMemoryFile)) return false;
    if (node.flagsA & kISONodeVirtualFile) return false;
    return !(node.flagsB & (kISONodeEarlierSession | kISONodeTrackReference));
}

} // namespace

OSErr CISODir::VerifyNode(tISONode* node) {
    if (!node || node->subdirectory) return noErr;
    if (HasNoSource(*node)) return fnfErr;
    if (!(node->flagsC & kISONodeFileReference) || (node->flagsC & kISONodeMemoryFile)) return noErr;
    if (node->flagsB & kISONodeEarlierSession) return noErr;
    FSSpec spec = FileSpecOf(*node);
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref)) return err;
    FSCatalogInfo info;
    if (OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &info, nullptr, nullptr, nullptr)) return err;
    node->dataLength = Int64(info.dataLogicalSize);
    node->resourceLength = (node->flagsC & kISONodeRealTime) ? 0 : SInt32(UInt32(info.rsrcLogicalSize));
    node->utcCreationDate = info.createDate.lowSeconds;
    node->utcContentModDate = info.contentModDate.lowSeconds;
    node->utcAttributeModDate = info.attributeModDate.lowSeconds;
    node->utcAccessDate = info.accessDate.lowSeconds;
    node->utcBackupDate = info.backupDate.lowSeconds;
    ConvertUTCToLocalTime(info.createDate.lowSeconds, &node->creationDate);
    ConvertUTCToLocalTime(info.contentModDate.lowSeconds, &node->modificationDate);
    return noErr;
}

OSErr CISODir::Verify(long index) {
    if (!IsEntry(index)) return paramErr;
    return VerifyNode(Entry(index));
}

void CISODir::Verify(CArray& missing, CProgressIndicator* progress) {
    for (long i = 1; i <= fCount; ++i) {
        if (Entry(i)->subdirectory) continue;
        if (OSErr err = VerifyNode(Entry(i))) {
            tISOMissingItem item = {fID, SInt32(i), err};
            missing.Add(&item);
        }
        if (progress) {
            progress->UpdateProgress(1);
            progress->UpdateCounter(1);
        }
    }
}

void CISODir::VerifyAll(CArray& missing, CProgressIndicator* progress) {
    Verify(missing, progress);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->VerifyAll(missing, progress);
}
