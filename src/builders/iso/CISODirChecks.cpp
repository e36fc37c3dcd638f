// Checking a tree against the disk: every file entry is looked up again and
// takes the sizes and dates its file has now; entries that are gone or
// cannot be read are listed, not removed.
#include "src/builders/iso/CISODir.h"

#include "base/DateTimeUtils.h"
#include "src/builders/iso/CISOCheckAhead.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/messages/CProgressIndicator.h"

#include <cstring>
#include <vector>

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

// What the check makes of an entry before any look at the disk.
enum class Need { kNothing, kNoSource, kLook };

Need NeedOf(const tISONode& node) {
    if (node.subdirectory) return Need::kNothing;
    if (HasNoSource(node)) return Need::kNoSource;
    if (!(node.flagsC & kISONodeFileReference) || (node.flagsC & kISONodeMemoryFile)) return Need::kNothing;
    if (node.flagsB & kISONodeEarlierSession) return Need::kNothing;
    return Need::kLook;
}

OSErr Apply(tISONode& node, const tISOFileLook& look) {
    if (look.result != noErr) return look.result;
    node.dataLength = Int64(look.dataLength);
    node.resourceLength = (node.flagsC & kISONodeRealTime) ? 0 : SInt32(UInt32(look.resourceLength));
    node.utcCreationDate = look.createDate;
    node.utcContentModDate = look.contentModDate;
    node.utcAttributeModDate = look.attributeModDate;
    node.utcAccessDate = look.accessDate;
    node.utcBackupDate = look.backupDate;
    ConvertUTCToLocalTime(look.createDate, &node.creationDate);
    ConvertUTCToLocalTime(look.contentModDate, &node.modificationDate);
    return noErr;
}

// The folders of a check in its order: a folder's own files come before its
// subfolders', which follow depth first in entry order.
std::vector<CISODir*> FoldersInCheckOrder(CISODir* top, bool recursive) {
    std::vector<CISODir*> order, pending{top};
    while (!pending.empty()) {
        CISODir* dir = pending.back();
        pending.pop_back();
        order.push_back(dir);
        if (!recursive) break;
        for (long i = dir->GetNumItems(); i >= 1; --i)
            if (CISODir* sub = dir->GetNodePtr(i)->subdirectory) pending.push_back(sub);
    }
    return order;
}

// The files of the folders that the check looks at, in its order.
class FilesToLook {
public:
    explicit FilesToLook(const std::vector<CISODir*>& folders) : fFolders(folders) {}
    bool Next(FSSpec& spec) {
        while (fFolder < fFolders.size()) {
            CISODir* dir = fFolders[fFolder];
            while (fIndex < dir->GetNumItems()) {
                const tISONode& node = *dir->GetNodePtr(++fIndex);
                if (NeedOf(node) != Need::kLook) continue;
                spec = FileSpecOf(node);
                return true;
            }
            ++fFolder;
            fIndex = 0;
        }
        return false;
    }

private:
    const std::vector<CISODir*>& fFolders;
    size_t fFolder = 0;
    long fIndex = 0;
};

void CheckFolders(const std::vector<CISODir*>& folders, CArray& missing, CProgressIndicator* progress) {
    FilesToLook files(folders);
    CISOCheckAhead looks([&files](FSSpec& spec) { return files.Next(spec); });
    for (CISODir* dir : folders) {
        for (long i = 1; i <= dir->GetNumItems(); ++i) {
            tISONode& node = *dir->GetNodePtr(i);
            if (node.subdirectory) continue;
            Need need = NeedOf(node);
            OSErr err = need == Need::kLook       ? Apply(node, looks.Take(FileSpecOf(node)))
                        : need == Need::kNoSource ? fnfErr
                                                  : noErr;
            if (err) {
                tISOMissingItem item = {dir->GetID(), SInt32(i), err};
                missing.Add(&item);
            }
            if (progress) {
                progress->UpdateProgress(1);
                progress->UpdateCounter(1);
            }
        }
    }
}

} // namespace

OSErr CISODir::VerifyNode(tISONode* node) {
    if (!node) return noErr;
    switch (NeedOf(*node)) {
    case Need::kNothing:
        return noErr;
    case Need::kNoSource:
        return fnfErr;
    case Need::kLook:
        break;
    }
    return Apply(*node, CISOCheckAhead::Look(FileSpecOf(*node)));
}

OSErr CISODir::Verify(long index) {
    if (!IsEntry(index)) return paramErr;
    return VerifyNode(Entry(index));
}

// The files are looked at ahead on worker threads; the entries take the
// answers here, in the order the check always had.
void CISODir::Verify(CArray& missing, CProgressIndicator* progress) {
    CheckFolders(FoldersInCheckOrder(this, false), missing, progress);
}

void CISODir::VerifyAll(CArray& missing, CProgressIndicator* progress) {
    CheckFolders(FoldersInCheckOrder(this, true), missing, progress);
}
