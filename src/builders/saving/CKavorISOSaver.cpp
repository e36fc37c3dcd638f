/*
 * Moves a builder's options, volume table and tree between the builder and one track of a
 * document, translating volume and folder ids that changed since the save. Save completes and
 * writes the configuration record, then lets the builder stream its tree, and stores last the
 * folders noted meanwhile. Open must resolve the volumes and folders before the builder reads the
 * tree, because MapVRefNum and MapDirID answer from those results. Both directions share
 * fConfiguration, whose volume entries change meaning on opening: the second field turns from a
 * document reference into a live volume number.
 */
#include "src/builders/saving/CKavorISOSaver.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/processes/Sound.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/builders/iso/tISOVolumeRef.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using Config = tISOBuilderConfiguration;

constexpr long kCursorPeriodTicks = 80;
constexpr short kContinueItem = 1;
// Data fork room reserved per tree item, and for the header and descriptor.
constexpr long kBytesPerItem = 256;
constexpr long kStreamOverhead = 2304;

// The busy cursor for a scope.
class StBusyCursor {
public:
    StBusyCursor() {
        if (gACurs) gACurs->StartSpinning(kCursorPeriodTicks);
    }
    // Runs when an exception leaves the scope too, so a tree that fails to read does not leave the
    // cursor spinning.
    ~StBusyCursor() { StopSpinning(); }
    StBusyCursor(const StBusyCursor&) = delete;
    StBusyCursor& operator=(const StBusyCursor&) = delete;
};

} // namespace

CKavorISOSaver::CKavorISOSaver(CKavorSaver& saver, short track)
    : fConfiguration(new Config), fSaver(saver), fTrack(track) {
    std::memset(fConfiguration->bytes, 0, sizeof fConfiguration->bytes);
}

CKavorISOSaver::~CKavorISOSaver() = default;

long CKavorISOSaver::VolumeCount() const {
    long count = fConfiguration->VolumeCount();
    // The count comes from the document and ResolveVolumes indexes the table with it, so a larger
    // one must not get through.
    if (count > Config::kMaxVolumes) LException::Throw(paramErr);
    return count;
}

// Valid once ResolveVolumes has run: before that, documentRef still holds the document's
// reference. If volume -3 was saved and its entry resolved to -5, then -3 gives -5. The first
// matching entry wins.
short CKavorISOSaver::MapVRefNum(short saved) {
    long count = std::min<long>(fConfiguration->VolumeCount(), Config::kMaxVolumes);
    for (long i = 0; i < count; ++i) {
        tISOVolumeRef entry = fConfiguration->GetVolume(i);
        if (entry.vRefNum == saved) return entry.documentRef;
    }
    return kOfflineVolume;
}

void CKavorISOSaver::NoteSourceFolder(short vRefNum, UInt32 dirID) {
    // The set holds a folder once, however many items share it. When it is full, further folders
    // are dropped without an error, and MapDirID later returns their saved ids.
    if (long(fSourceFolders.size()) < kMaxFolderReferences) fSourceFolders.emplace(vRefNum, dirID);
}

UInt32 CKavorISOSaver::MapDirID(short savedVRefNum, UInt32 saved) {
    // The key is the volume number as saved, not the one MapVRefNum gives, since
    // ResolveFolderReferences files its results under the stored number.
    auto found = fFolderIDs.find({savedVRefNum, saved});
    return found == fFolderIDs.end() ? saved : found->second;
}

// A folder that is gone by now is left out: its items are then missing
// when the disc is checked before a write, which says so.
void CKavorISOSaver::SaveFolderReferences() {
    // Four bytes are kept for the count, which is known only after the loop because missing
    // folders are skipped. Three folders with one gone make 4 + 2 * 8 = 20 bytes, and (20 - 4) / 8
    // gives 2.
    std::vector<UInt8> table(4);
    for (const auto& [volume, folder] : fSourceFolders) {
        TFSSpec spec(volume, folder);
        if (!spec.Exists()) continue;
        short alias = fSaver.SaveFileReference(spec);
        UInt8 entry[kFolderEntrySize];
        WriteBE16(entry, UInt16(volume));
        WriteBE32(entry + 2, folder);
        WriteBE16(entry + 6, UInt16(alias));
        table.insert(table.end(), entry, entry + kFolderEntrySize);
    }
    WriteBE32(table.data(), UInt32((table.size() - 4) / kFolderEntrySize));
    fSaver.SaveConfiguration(kFolderTableType, fTrack, table.data(), long(table.size()));
}

// Documents from before the table have none; a folder that cannot be found
// again keeps its old id.
void CKavorISOSaver::ResolveFolderReferences() {
    Handle h = fSaver.GetConfigurationResource(kFolderTableType, fTrack, false);
    if (!h) return;
    long size = GetHandleSize(h);
    std::vector<UInt8> table(size_t(std::max<long>(size, 0)));
    if (size > 0) std::memcpy(table.data(), *h, size_t(size));
    ReleaseResource(h);
    if (size < 4) return;
    // The stored count is limited to the whole entries present: a count of 5 in a 20-byte table
    // still reads only 2.
    long count = std::min<long>(long(ReadBE32(table.data())), (size - 4) / kFolderEntrySize);
    for (long i = 0; i < count; ++i) {
        const UInt8* entry = table.data() + 4 + i * kFolderEntrySize;
        TFSSpec folder;
        if (fSaver.ResolveFileReference(short(ReadBE16(entry + 6)), folder) != noErr) continue;
        // An alias that now leads to something other than a folder gives 0 and adds no mapping, so
        // the saved id stays in use.
        UInt32 now = folder.IsFolder() ? folder.GetNodeID() : 0;
        if (now != 0) fFolderIDs[{short(ReadBE16(entry)), ReadBE32(entry + 2)}] = now;
    }
}

void CKavorISOSaver::ReadData(void* data, long count) { fSaver.ReadFromDataFork(data, count); }

void CKavorISOSaver::WriteData(void* data, long count) { fSaver.WriteToDataFork(data, count); }

void CKavorISOSaver::Save(CISOBuilder* builder) {
    builder->GetConfiguration(*fConfiguration, 1);
    CArray volumes(sizeof(tISOVolumeRef), 4);
    builder->GetVolumeRefs(volumes);
    // The table has room for the volumes with the most files.
    long count = std::min<long>(volumes.GetNumItems(), Config::kMaxVolumes);
    fConfiguration->SetVolumeCount(count);
    for (long i = 0; i < count; ++i) {
        tISOVolumeRef ref;
        volumes.GetArrayItem(&ref, i + 1);
        // vRefNum is kept beside the new reference, as it is the key by which MapVRefNum finds the
        // entry when the tree is read back.
        ref.documentRef = fSaver.SaveVolumeReference(ref.vRefNum);
        fConfiguration->SetVolume(i, ref);
    }
    fSaver.SaveTrackConfiguration(fTrack, fConfiguration->bytes, Config::kSize);

    tISOTreeInfo info = {};
    builder->GetInfo(info, 0);
    // An empty tree writes no stream and no folder table, but its configuration record has already
    // been saved.
    if (info.directorySectors <= 0) return;
    // Two directories and eight files reserve 256 * 10 + 2304 = 4864 bytes.
    fSaver.AllocateDataFork(kBytesPerItem * (info.directories + info.files) + kStreamOverhead);
    // Drops folders left from an earlier save through this object. The table can be written only
    // after builder->Save, which reports the folders as it goes.
    fSourceFolders.clear();
    builder->Save(*this);
    SaveFolderReferences();
}

// Puts the volume each entry resolves to in its second field; asks the user
// about each one that is not mounted.
bool CKavorISOSaver::ResolveVolumes() {
    bool dropped = false;
    long count = VolumeCount();
    for (long i = 0; i < count; ++i) {
        tISOVolumeRef entry = fConfiguration->GetVolume(i);
        unsigned char volumeName[256] = {0};
        short volume = fSaver.ResolveVolumeReference(entry.documentRef, volumeName);
        if (volume != 0) {
            entry.documentRef = volume;
        } else {
            UMessenger::ParamText(TCFString(volumeName), TCFString::Int(static_cast<unsigned long>(entry.fileCount)),
                                  TCFString::Int(static_cast<unsigned long>(entry.folderCount)), TCFString());
            SysBeep(1);
            // Any answer but item 1 cancels: the flag stops the document's opening, and the raise
            // leaves this track's Open at once.
            if (UMessenger::PresentAlert(kMissingVolumeAlert, 0) != kContinueItem) {
                fSaver.SetStopOpening(true);
                LException::Throw(1);
            }
            // Items of this volume then map to 1000 while the tree is read.
            entry.documentRef = kOfflineVolume;
            dropped = true;
        }
        fConfiguration->SetVolume(i, entry);
    }
    return dropped;
}

bool CKavorISOSaver::Open(CISOBuilder* builder) {
    fSaver.GetTrackConfiguration(fTrack, fConfiguration->bytes, Config::kSize);
    builder->SetConfiguration(*fConfiguration, 1);
    bool dropped = ResolveVolumes();
    // Without a saved tree there is nothing to read or remove, yet the caller still learns that a
    // volume was given up.
    if (fSaver.DataForkIsEmpty()) return dropped;
    StBusyCursor cursor;
    ResolveFolderReferences();
    builder->Open(*this);
    // Follows the read, since the items must be in the tree before they can be removed.
    if (dropped) builder->RemoveOfflineItems();
    return dropped;
}
