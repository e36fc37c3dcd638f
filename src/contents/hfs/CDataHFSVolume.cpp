/*
 * Lets the user choose a mounted volume and supplies its sectors for a disc, either as a copy of
 * the volume or as an optimized rebuild of it. UseVolume checks the choice and creates one of two
 * objects, fCopier or fOptimizer; the other methods reach it through GetVolume and cope with there
 * being none. Options live in fOptions, and the setters pass them on to that object and to
 * cVolOptions, from which the next content starts. For writing, PrepareToWrite has to come before
 * ReadChunk, and DoneWriting afterwards mounts the volume again and resets its lock status.
 */
#include "src/contents/hfs/CDataHFSVolume.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "carbon/processes/Sound.h"
#include "files/folders/Folders.h"
#include "src/builders/hfs/CHFSOptimizer.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/hfs/UMountUtils.h"
#include "src/contents/hfs/CSelectVolumeDLOG.h"
#include "src/contents/hfs/CVolList.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CError.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <cstring>
#include <memory>
#include <vector>

// Shared by all contents: the constructor copies it, and an accepted dialog and several setters
// write to it.
tVolumeOptions CDataHFSVolume::cVolOptions;
// A Pascal string: the octal 015 is the length byte, 13, for the 13 characters that follow. The
// two must change together.
const unsigned char CDataHFSVolume::kDesktopSaverName[] = "\015Desktop Saver";

namespace {

// The desktop folder of a volume.
constexpr OSType kDesktopFolderType = 'desk';

// The volume last used, from which a new content starts.
short cDriveVolume = 0;

// Goes through gError when that object exists and otherwise straight to the messenger, so a
// refusal can be posted in either state.
void PostRefusal(short listID, short item) {
    if (gError)
        gError->PostAlert(listID, item);
    else
        UMessenger::PostMessage(listID, item);
}

// Fills ^1 and ^2 of the next message and blanks ^0 and ^3, so no text from an earlier message
// shows through.
void NameParam(const TCFString& first, const TCFString& second = TCFString()) {
    UMessenger::ParamText(TCFString(), first, second, TCFString());
}

// Deletes what the folder holds, depth first. Links are deleted as links,
// never followed, so nothing outside the folder goes.
OSErr DeleteContents(const FSRef& folder) {
    // The folder is listed completely before the first deletion, because deleting while the
    // iterator is open would change what it walks over. The first error ends the work, and what
    // was deleted by then stays deleted.
    FSIterator iterator = nullptr;
    if (OSErr err = FSOpenIterator(&folder, kFSIterateFlat, &iterator)) return err;
    std::vector<FSRef> items;
    std::vector<bool> folders;
    for (;;) {
        FSRef ref;
        FSCatalogInfo info;
        ItemCount found = 0;
        OSErr err = FSGetCatalogInfoBulk(iterator, 1, &found, nullptr, kFSCatInfoNodeFlags, &info, &ref, nullptr,
                                         nullptr);
        // Looked at before the error, since an item may arrive in the same call as
        // errFSNoMoreItems and would otherwise be missed.
        if (found == 1) {
            items.push_back(ref);
            folders.push_back((info.nodeFlags & kFSNodeIsDirectoryMask) != 0);
        }
        if (err == errFSNoMoreItems) break;
        if (err) {
            FSCloseIterator(iterator);
            return err;
        }
    }
    FSCloseIterator(iterator);
    for (size_t i = 0; i < items.size(); ++i) {
        // A folder can be deleted only when it is empty, so its contents go first.
        if (folders[i])
            if (OSErr err = DeleteContents(items[i])) return err;
        if (OSErr err = FSDeleteObject(&items[i])) return err;
    }
    return noErr;
}

} // namespace

// The index -1 asks for the directory dirID itself, not for an item in it. A directory that can't
// be read counts as empty, so the callers neither warn about it nor try to clear it.
bool DirectoryIsEmpty(short vRefNum, long dirID) {
    CInfoPBRec pb{};
    Str255 name = {0};
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = SInt32(dirID);
    pb.dirInfo.ioFDirIndex = -1;
    if (PBGetCatInfoSync(&pb) != noErr) return true;
    return pb.dirInfo.ioDrNmFls == 0;
}

// Starts from the last volume and options used, except for three settings that always begin at
// fixed values and are not carried over from another content.
CDataHFSVolume::CDataHFSVolume() : fVolumeInDrive(cDriveVolume), fOptions(cVolOptions) {
    fOptions.canBeBootable = 1;
    fOptions.allowMultisessionBoot = 0;
    fOptions.optimizeLock = tVolumeOptions::kNoLock;
}

CDataHFSVolume::~CDataHFSVolume() {
    DeleteVolume();
}

// At most one of the two pointers is set, because UseVolume deletes both before it creates one.
// Null means that no volume has been taken yet.
CMacVolume* CDataHFSVolume::GetVolume() {
    if (fCopier) return fCopier;
    return fOptimizer;
}

// The pointers are cleared as well as deleted because GetVolume tells by them which kind of volume
// there is.
void CDataHFSVolume::DeleteVolume() {
    delete fCopier;
    fCopier = nullptr;
    delete fOptimizer;
    fOptimizer = nullptr;
}

// ---- choosing the volume

short CDataHFSVolume::CheckVolume(short vRefNum) {
    // The result is 0 for a usable volume, otherwise the item number of the refusal in kRefusals.
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = vRefNum;
    FailOSErr(PBHGetVInfoSync(&pb));
    // A plain copy needs the volume unmounted, which fails while the system or this program runs
    // from it. Such a volume is therefore switched to optimizing, which leaves it mounted.
    if (!fOptions.optimize && (CVolList::IsSystemVolume(vRefNum) || CVolList::IsApplicationVolume(vRefNum)))
        fOptions.optimize = 1;
    const UInt16 fsid = UInt16(pb.volumeParam.ioVFSID);
    const UInt16 signature = pb.volumeParam.ioVSigWord;
    if (UFSSpec::IsShared(vRefNum)) return 8;
    if (UFSSpec::IsRemote(vRefNum)) return 6;
    // Particular IDs are tested before the general one: 0x4242 gives 11, while a non-zero ID not
    // listed here falls through to 7.
    if (fsid == 0x4242) return 11;
    if (fsid == 0x4147) return 12;
    if (fsid == 0x4A48) return 13;
    if (signature == 0xD2D7) return 14;
    if (fsid != 0) return 7;
    if (signature == 0x4147) return 7;
    if (signature == 0x4A48) return 13;
    // Has to follow the switch to optimizing above, as the size limit applies only to an optimized
    // volume.
    if (fOptions.optimize && CVolList::TooLargeForHFS(vRefNum)) return 18;
    return 0;
}

// A refused volume returns before DeleteVolume, so the volume chosen earlier stays in use.
bool CDataHFSVolume::UseVolume(short vRefNum, unsigned char checkTrash) {
    if (short item = CheckVolume(vRefNum)) {
        NameParam(UHFS::GetVolName(vRefNum));
        PostRefusal(kRefusals, item);
        return false;
    }
    DeleteVolume();
    SetChanged();
    if (fOptions.optimize) {
        fOptimizer = new CHFSOptimizer(vRefNum);
        fOptimizer->SetOptimizeOption(fOptions.optimize);
    } else {
        fCopier = new CMacVolume(vRefNum);
    }
    // Set before SetAutoStartFile below, whose check looks for the file on fVolumeInDrive.
    fVolumeInDrive = vRefNum;
    fDrive = GetVolume()->GetDrive();
    // The new object knows none of the options yet, so the stored values go through their setters
    // again. These may also correct them, for example when the volume turns out not to be
    // bootable.
    SetBootable(fOptions.bootable);
    SetDontCopyFreeSpace(fOptions.dontCopyFreeSpace);
    SetAutoStartFile(TCFString(fOptions.autoStartFile));
    if (checkTrash) CheckTrash();
    cDriveVolume = vRefNum;
    return true;
}

bool CDataHFSVolume::DoSelectDLOG() {
    // The dialog works on copies, so cancelling leaves the options and the volume as they were.
    tVolumeOptions copy = fOptions;
    short volume = fVolumeInDrive;
    auto dialog = std::make_unique<CSelectVolumeDLOG>();
    dialog->ISelectVolumeDLOG(gApplication);
    const bool accepted = dialog->DoSelectVolumeDLOG(copy, volume);
    dialog.reset();
    if (accepted) {
        fOptions = copy;
        cVolOptions = copy;
        fVolumeInDrive = volume;
    }
    return accepted;
}

void CDataHFSVolume::SelectData() {
    // A refused volume brings the dialog back, and only success or Cancel ends the loop. Cancel is
    // an error only when there is no earlier volume to keep.
    while (DoSelectDLOG())
        if (UseVolume(fVolumeInDrive, true)) break;
    if (!GetVolume()) LException::Throw(kSilentErr);
}

OSErr CDataHFSVolume::UseFSSpec(const TFSSpec* item, void*) {
    if (!item) {
        SelectData();
        return noErr;
    }
    // The refusal has been named to the user already; the caller (a drop, a
    // script's add) must still learn that nothing was taken.
    return UseVolume(item->GetVolume(), true) ? noErr : OSErr(kSilentErr);
}

Boolean CDataHFSVolume::RequiresFSSpec(const TFSSpec& file) {
    return fOptimizer && file.GetVolume() == fOptimizer->GetVRefNum();
}

Boolean CDataHFSVolume::GetFSSpec(TFSSpec& spec) {
    CMacVolume* volume = GetVolume();
    if (!volume) LException::Throw(kSilentErr);
    spec = TFSSpec(volume->GetVRefNum(), fsRtDirID);
    return true;
}

long CDataHFSVolume::GetNumSectors() {
    CMacVolume* volume = GetVolume();
    return volume ? volume->GetNumSectors() : 0;
}

// ---- options

void CDataHFSVolume::SetBootable(unsigned char on) {
    if (on && !fOptions.canBeBootable) LException::Throw(paramErr);
    fOptions.bootable = on ? 1 : 0;
    cVolOptions.bootable = fOptions.bootable;
    if (CMacVolume* volume = GetVolume()) {
        volume->SetIsBootable(on);
        // The volume has the last word: if it does not report itself bootable after the request,
        // the option is turned off again in both places.
        if (!volume->IsBootable()) fOptions.bootable = cVolOptions.bootable = 0;
    }
}

void CDataHFSVolume::SetOptimizeOption(unsigned char option) {
    // A new object is needed only when the option crosses between zero and non-zero. Going from 1
    // to another non-zero value keeps the optimizer, and Optimize hands it the new value later.
    const bool rebuild = (option == 0 && fOptimizer) || (option != 0 && fCopier);
    fOptions.optimize = option;
    if (rebuild) UseVolume(GetVolume()->GetVRefNum(), false);
}

void CDataHFSVolume::SetAutoStartFile(const TCFString& name) {
    if (name.Length() > CMacVolume::kMaxAutoStartLength) LException::Throw(paramErr);
    name.HFSUniStr(fOptions.autoStartFile);
    cVolOptions.autoStartFile = fOptions.autoStartFile;
    if (CMacVolume* volume = GetVolume()) {
        // The volume's name is cleared before the check. CheckAutoStartFile blanks the stored name
        // when the file is missing, so the last call sets either a name that was found or an empty
        // one.
        volume->SetAutoStartFile(TCFString());
        CheckAutoStartFile();
        volume->SetAutoStartFile(TCFString(fOptions.autoStartFile));
    }
}

void CDataHFSVolume::SetAllowMultisessionBootDisk(unsigned char on) {
    fOptions.allowMultisessionBoot = on;
    if (on) fOptions.canBeBootable = 1;
}

TCFString CDataHFSVolume::GetAutoStartFile() {
    return TCFString(fOptions.autoStartFile);
}

void CDataHFSVolume::CheckAutoStartFile() {
    // Looks only in the root directory, and any error from FSMakeFSSpec counts as a missing file.
    // The name is then removed from the shared options too, so the next content does not inherit
    // it.
    if (fOptions.autoStartFile.length == 0) return;
    const TCFString name(fOptions.autoStartFile);
    FSSpec spec;
    unsigned char pascal[256];
    name.PString(pascal, 255);
    if (FSMakeFSSpec(fVolumeInDrive, fsRtDirID, pascal, &spec) == noErr) return;
    NameParam(name, UHFS::GetVolName(fVolumeInDrive));
    UMessenger::PostMessage(kAutoStartMessages, kAutoStartMissingItem);
    fOptions.autoStartFile = HFSUniStr255{};
    cVolOptions.autoStartFile = HFSUniStr255{};
}

// ---- the trash

void CDataHFSVolume::CheckTrash() {
    CMacVolume* volume = GetVolume();
    if (!volume) return;
    const short vRefNum = volume->GetVRefNum();
    const bool bootable = volume->IsBootable();
    short found = 0;
    long dirID = 0;
    // FindFolder's create flag is set only for a bootable volume. The comparison with vRefNum
    // ignores a trash folder found on another volume.
    if (FindFolder(vRefNum, kTrashFolderType, bootable, &found, &dirID) == noErr && found == vRefNum &&
        !DirectoryIsEmpty(found, dirID))
        UMessenger::PostMessage(kDiscMessages, kTrashItem);
    if (!bootable) return;
    if (FindFolder(vRefNum, kDesktopFolderType, true, &found, &dirID) != noErr) return;
    FSRef desktop, saver;
    if (TFSSpec(found, UInt32(dirID)).GetFSRef(desktop) == false) return;
    HFSUniStr255 name;
    TCFString(kDesktopSaverName).HFSUniStr(name);
    FSCatalogInfo info{};
    // Creation also fails when an item of that name is already there, so an existing one is left
    // untouched and only a new folder is made invisible.
    if (FSCreateDirectoryUnicode(&desktop, name.length, name.unicode, kFSCatInfoNone, nullptr, &saver, nullptr,
                                 nullptr) != noErr ||
        FSGetCatalogInfo(&saver, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return;
    auto* finder = reinterpret_cast<FolderInfo*>(info.finderInfo);
    finder->finderFlags = UInt16(finder->finderFlags | kIsInvisible);
    FSSetCatalogInfo(&saver, kFSCatInfoFinderInfo, &info);
}

void CDataHFSVolume::EmptyTrash() {
    CMacVolume* volume = GetVolume();
    if (!volume) return;
    const short vRefNum = volume->GetVRefNum();
    short found = 0;
    long dirID = 0;
    if (FindFolder(vRefNum, kTrashFolderType, false, &found, &dirID) != noErr || found != vRefNum ||
        DirectoryIsEmpty(found, dirID))
        return;
    // Button 1 empties the trash, 3 stops the operation silently, and any other answer goes on
    // with the trash left full.
    switch (UMessenger::PresentAlert(kTrashAlert, 3)) {
    case 1: {
        FSRef trash;
        FSSpec spec;
        // With no name, the directory ID stands for the folder itself. DeleteContents then removes
        // what is inside but keeps the trash folder.
        FailOSErr(FSMakeFSSpec(found, dirID, nullptr, &spec));
        FailOSErr(FSpMakeFSRef(&spec, &trash));
        FailOSErr(DeleteContents(trash));
        break;
    }
    case 3:
        LException::Throw(kSilentErr);
    default:
        break;
    }
}

// ---- writing

void CDataHFSVolume::CheckCDR() {
    CMacVolume* volume = GetVolume();
    if (!volume || !volume->IsBootable() || fOptions.allowMultisessionBoot || !gRecorder) return;
    if (gRecorder->IsNewDisc()) return;
    SysBeep(1);
    PostRefusal(kRecorderMessages, kBootDiscItem);
}

// A volume mounted again has a new reference.
void CDataHFSVolume::Mount(unsigned char finderTime) {
    CMacVolume* volume = GetVolume();
    if (!volume) return;
    StSpinCursor busy;
    volume->Mount(finderTime);
    // CheckAutoStartFile looks up its file through this reference.
    fVolumeInDrive = volume->GetVRefNum();
}

// A copy must not read a volume that something may write meanwhile: a volume
// on no drive the program knows is copied only when its device is not
// mounted writable (the copier checks that again while it reads).
void CDataHFSVolume::Unmount(unsigned char finderTime) {
    CMacVolume* volume = GetVolume();
    if (!volume) return;
    OSErr err = noErr;
    {
        // The inner block ends the busy cursor before any alert below appears.
        StSpinCursor busy;
        err = volume->Unmount(finderTime);
    }
    if (err == noErr) return;
    NameParam(volume->GetVolumeName());
    if (err == fBsyErr) {
        SysBeep(1);
        PostRefusal(kRefusals, kBusyItem);
        LException::Throw(kSilentErr);
    }
    // A volume the system no longer lists is accepted for copying, but not for the optimizer.
    if (err == nsvErr && volume == fCopier) return;
    LException::Throw(err);
}

void CDataHFSVolume::Optimize() {
    // Needs fOptimizer to be set, which both callers make sure of.
    StCanFailAllocation canFail;
    auto dialog = std::make_unique<CProgressDLOG>();
    dialog->IProgressDLOG(0, false, true);
    if (CWindow* window = dialog->GetWindow()) window->SetTitle(fOptimizer->GetVolumeName());
    dialog->ShowProgressDLOG(false);
    fOptimizer->SetProgressIndicator(dialog.get());
    try {
        fOptimizer->SetOptimizeOption(fOptions.optimize);
        fOptimizer->PrepareToBuild();
    } catch (...) {
        // The optimizer outlives the dialog, so its pointer to the dialog is cleared on failure as
        // well as on success. Otherwise it would keep pointing at a deleted object.
        fOptimizer->SetProgressIndicator(nullptr);
        throw;
    }
    fOptimizer->SetProgressIndicator(nullptr);
}

void CDataHFSVolume::PrepareToWrite(CProgressIndicator*) {
    // Comes first because the trash can be emptied only while the volume is mounted and not yet
    // locked.
    EmptyTrash();
    CheckCDR();
    if (fCopier) {
        Unmount(1);
        fCopier->PrepareToBuild();
    } else if (fOptimizer) {
        // The optimizer reads a mounted volume, so it sets a lock status where the copier
        // unmounts. DoneWriting sets the status back to 0.
        UMountUtils::SetVolumeStatus(fOptimizer->GetVRefNum(), UMountUtils::kBothLocked);
        Optimize();
    }
}

void CDataHFSVolume::PrepareToCheckSpeed(CProgressIndicator*) {
    CMacVolume* volume = GetVolume();
    // A volume already prepared is not prepared twice. Past the optimizer branch below, fCopier
    // must be the object that is set.
    if (!volume || volume->IsPrepared()) return;
    if (fOptimizer) {
        Optimize();
        return;
    }
    Unmount(1);
    fCopier->PrepareToBuild();
}

void CDataHFSVolume::DoneWriting() {
    Mount(1);
    // The reference is read after Mount, which may have changed it.
    if (fOptimizer) UMountUtils::SetVolumeStatus(fOptimizer->GetVRefNum(), 0);
}

void CDataHFSVolume::ReadChunk(CChunk* chunk) {
    CBuildThread* thread = nullptr;
    // Only the chunk that starts at sector 0 creates the build thread, so reading has to begin
    // there. Later chunks just go through the same queue.
    if (chunk->FirstSector() == 0) thread = CreateBuildThread(GetVolume());
    chunk->PushQueue(fBuildQueue);
    chunk->PopQueue();
    if (thread) thread->Resume();
}

Boolean CDataHFSVolume::RequiresHardDiskCache() {
    return fOptimizer != nullptr;
}

void CDataHFSVolume::CalculateHardDiskCacheSize(long limit, long* bytes, long* items) {
    // Without an optimizer, bytes and items are left as the caller set them, so
    // RequiresHardDiskCache should be asked first.
    if (fOptimizer) fOptimizer->CalculateHardDiskCacheSize(limit, bytes, items);
}

void CDataHFSVolume::CacheToHardDisk(long limit, CProgressIndicator* progress) {
    if (fOptimizer) fOptimizer->CacheToHardDisk(limit, progress);
}

// ---- description

TCFString CDataHFSVolume::GetSizeString() {
    CMacVolume* volume = GetVolume();
    if (!volume) return TCFString();
    return Blocks512ToMBString((unsigned long)volume->GetNum512Blocks(), 1);
}

void CDataHFSVolume::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    // The strings are emptied first, so without a volume the caller gets blanks and not old text.
    // A null details skips the last part.
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    CMacVolume* volume = GetVolume();
    if (!volume) return;
    name = volume->GetVolumeName();
    size = GetSizeString();
    size += TCFString(" ");
    size += TCFString(kDescriptions, kSizeUnitItem);
    if (!details) return;
    const short item = fCopier ? kCopiedItem : fOptions.optimize == 1 ? kOptimizedItem : kOptimizedOtherItem;
    *details = TCFString(kDescriptions, item);
    if (volume->IsBootable()) *details += TCFString(kDescriptions, kBootableItem);
}

// ---- the document

void CDataHFSVolume::Save(CKavorSaver& saver, short track) {
    tVolumeOptions record = fOptions;
    CMacVolume* volume = GetVolume();
    // The record holds a reference made by the saver, not the volume's own number, which may
    // differ the next time it is mounted. Zero means no volume, and Open then restores nothing.
    record.volume = volume ? saver.SaveVolumeReference(volume->GetVRefNum()) : 0;
    UInt8 bytes[tVolumeOptions::kRecordSize];
    record.Write(bytes);
    saver.SaveTrackConfiguration(track, bytes, sizeof bytes);
    RestoreChangedFlag(0);
}

Boolean CDataHFSVolume::Open(CKavorSaver& saver, short track) {
    UInt8 bytes[tVolumeOptions::kRecordSize] = {};
    // A longer record is cut at kRecordSize; a shorter one leaves the rest of the buffer zero, and
    // Read is told the size.
    const long size = std::min(saver.GetTrackConfigurationSize(track), tVolumeOptions::kRecordSize);
    saver.GetTrackConfiguration(track, bytes, size);
    tVolumeOptions record;
    record.Read(bytes, size);
    if (record.volume == 0) return true;
    DeleteVolume();
    // The options must be in place before UseVolume, which chooses between copier and optimizer by
    // them and passes them on.
    fOptions = record;
    fVolumeInDrive = 0;
    const short volume = saver.ResolveVolumeReference(record.volume, nullptr);
    // If the volume is refused, the content stays marked as changed. The mark is taken back only
    // when UseVolume succeeds.
    SetChanged();
    if (UseVolume(volume, true)) RestoreChangedFlag(0);
    // UseVolume may have dropped a missing start file or turned off booting. The content then
    // differs from the saved record and is marked as changed again.
    const bool nameChanged = !TCFString(fOptions.autoStartFile).EqualString(TCFString(record.autoStartFile), false, false);
    if (nameChanged || fOptions.bootable != record.bootable) SetChanged();
    return true;
}
