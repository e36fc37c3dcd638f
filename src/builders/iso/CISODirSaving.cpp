// A directory's part of a saved tree: its entries' records together, then its
// subdirectories' in table order, so that a reader knows from each directory
// record how many entries of that directory follow when their turn comes.
#include "src/builders/iso/CISODir.h"

#include "src/builders/iso/CISORootDir.h"
#include "src/builders/saving/CISOSaver.h"
#include "src/builders/saving/ISOSavedNode.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/foundation/core/LException.h"

#include <algorithm>

namespace {

using OpenRecord = void (*)(CISOSaver&, char*, tSavedNodeInfo&);

bool IsOffline(const tISONode& node) {
    if ((node.flagsC & kISONodeFileReference) && node.fileRef.vRefNum == CISOSaver::kOfflineVolume) return true;
    return node.subdirectory && node.subdirectory->GetHFSRefNum() == CISOSaver::kOfflineVolume;
}

} // namespace

namespace {

void NoteSourceFolders(CISOSaver& saver, const tISONode& node, CISODir* sub) {
    if (!(node.flagsC & kISONodeFileReference) || node.fileRef.vRefNum == CISOSaver::kOfflineVolume) return;
    if (node.fileRef.parID != 0) saver.NoteSourceFolder(node.fileRef.vRefNum, node.fileRef.parID);
    if (sub && sub->GetSourceDirID() != 0)
        saver.NoteSourceFolder(node.fileRef.vRefNum, sub->GetSourceDirID());
}

} // namespace

void CISODir::Save(CISOSaver& saver, char* buffer) {
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        NoteSourceFolders(saver, *node, node->subdirectory);
        SaveNodeRecord(saver, buffer, *node, node->subdirectory);
    }
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->Save(saver, buffer);
}

void CISORootDir::Save(CISOSaver& saver, char* buffer) {
    NoteSourceFolders(saver, fOwnNode, this);
    SaveNodeRecord(saver, buffer, fOwnNode, this);
    CISODir::Save(saver, buffer);
}

namespace {

// Appends one entry read from the stream; a directory entry gets its
// directory, which waits for its own entries.
void AppendSavedEntry(CISODir& dir, CISOSaver& saver, tSavedNodeInfo& info) {
    tISONode& node = info.node;
    short savedVolume = node.fileRef.vRefNum;
    bool fromDisk = node.flagsC & kISONodeFileReference;
    if (fromDisk) {
        node.fileRef.vRefNum = saver.MapVRefNum(savedVolume);
        node.fileRef.parID = saver.MapDirID(savedVolume, node.fileRef.parID);
    }
    try {
        if (info.isDirectory) {
            node.dataLength = 0;
            auto* sub = new CISODir(&dir, node);
            node.subdirectory = sub;
            sub->fSourceDirID = fromDisk ? saver.MapDirID(savedVolume, info.sourceDirID) : info.sourceDirID;
            sub->fCatalogID = info.catalogID;
            // A stored count is not trusted with memory: the table grows as
            // entries really arrive.
            sub->Resize(std::max<long>(2, std::min<long>(long(info.entryCount), CISODir::kMaxCountHint)));
            sub->fEntriesToRead = info.entryCount;
        }
        dir.Add(&node);
    } catch (...) {
        delete node.subdirectory;
        if (node.macName) CFRelease(node.macName);
        throw;
    }
}

void OpenEntries(CISODir& dir, CISOSaver& saver, char* buffer, long depth, OpenRecord openRecord,
                 void (CISODir::*openSub)(CISOSaver&, char*, long)) {
    if (depth > CISODir::kMaxSavedDepth) LException::Throw(paramErr);
    long first = dir.GetNumItems() + 1;
    // The stream running out ends a count that is larger than what follows.
    while (dir.fEntriesToRead > 0) {
        tSavedNodeInfo info;
        openRecord(saver, buffer, info);
        --dir.fEntriesToRead;
        AppendSavedEntry(dir, saver, info);
    }
    for (long i = first; i <= dir.GetNumItems(); ++i)
        if (CISODir* sub = dir.GetSubDir(i)) (sub->*openSub)(saver, buffer, depth + 1);
}

} // namespace

void CISODir::OpenV1(CISOSaver& saver, char* buffer, long depth) {
    OpenEntries(*this, saver, buffer, depth, OpenNodeRecordV1, &CISODir::OpenV1);
}

void CISODir::OpenV2(CISOSaver& saver, char* buffer, long depth) {
    OpenEntries(*this, saver, buffer, depth, OpenNodeRecordV2, &CISODir::OpenV2);
}

void CISODir::RemoveOfflineItems() {
    for (long i = fCount; i >= 1; --i) {
        tISONode* node = Entry(i);
        CISODir* sub = node->subdirectory;
        if (sub) sub->RemoveOfflineItems();
        node = Entry(i);
        if (!IsOffline(*node)) continue;
        if (sub && sub->GetNumItems() > 0) continue;
        RemoveNode(i);
    }
}

void CISODir::GetVolumeRef(tISOVolumeRef& ref) {
    if (fSourceVolume != 0 && fSourceVolume == ref.vRefNum) ++ref.folderCount;
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        if (node->subdirectory)
            node->subdirectory->GetVolumeRef(ref);
        else if ((node->flagsC & kISONodeFileReference) && node->fileRef.vRefNum == ref.vRefNum)
            ++ref.fileCount;
    }
}
