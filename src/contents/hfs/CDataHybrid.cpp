/*
 * Runs the two halves of a hybrid track side by side: calls are passed to the Mac part and the ISO
 * part, and their answers are added or joined. Choosing a Mac volume ends in NewMacVolume, which
 * gives the ISO part that volume's reference number. Before writing, both parts are prepared first
 * and ResolveMacReferences then ties them together, because the partition map and the resolver
 * need the ISO part's sector count. Reading and caching go through the hybrid builder, which is
 * handed the parts' current builders each time.
 */
#include "src/contents/hfs/CDataHybrid.h"

#include "base/MacMemory.h"
#include "src/builders/hfs/CHFSResolver.h"
#include "src/builders/hfs/CHybridBuilder.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UCarbon.h"

#include <memory>

CDataHybrid::CDataHybrid() {
    fMac = new CDataHFSVolume;
    fISO = new CDataISO9660(0);
    fBuilder = new CHybridBuilder;
    CISOBuilder* iso = fISO->GetBuilder();
    iso->SetDiscType(0);
    iso->SetIgnoreExistingSessions(1);
    iso->SetResolveAliasOption(2);
    // Where the system allows no copy of a mounted volume, the dialog forces
    // the rebuilt one.
    fMac->GetOptions().optimizeLock =
        UCarbon::RunningOnX() ? tVolumeOptions::kForceOptimize : tVolumeOptions::kFreeOptimize;
    fNeedsHardDiskCache = true;
}

CDataHybrid::~CDataHybrid() {
    delete fMac;
    fMac = nullptr;
    delete fISO;
    fISO = nullptr;
    delete fBuilder;
    fBuilder = nullptr;
}

// The parts are asked for their builders afresh on each call, because the Mac part replaces its
// own when optimisation is switched; a pointer handed over earlier could be stale. Either argument
// may be null.
void CDataHybrid::HandBuilderItsParts() {
    fBuilder->SetData(fMac ? fMac->GetVolume() : nullptr, fISO ? fISO->GetBuilder() : nullptr);
}

OSErr CDataHybrid::UseFSSpec(const TFSSpec* item, void* parent) {
    if (!item) {
        SelectISOData();
        return noErr;
    }
    if (item->IsVolume()) {
        // UseVolume tells the user of a refusal itself, so its result is not passed on.
        // NewMacVolume then follows whatever volume the Mac part holds, none included.
        fMac->UseVolume(item->GetVolume(), true);
        NewMacVolume();
        return noErr;
    }
    return fISO->UseFSSpec(item, parent);
}

Boolean CDataHybrid::RequiresFSSpec(const TFSSpec& file) {
    return (fMac && fMac->RequiresFSSpec(file)) || (fISO && fISO->RequiresFSSpec(file));
}

long CDataHybrid::GetNumSectors() {
    return (fMac ? fMac->GetNumSectors() : 0) + (fISO ? fISO->GetNumSectors() : 0);
}

short CDataHybrid::GetSectorSize() {
    return fISO ? fISO->GetSectorSize() : 2048;
}

Boolean CDataHybrid::IsReadyToWrite() {
    return fMac && fMac->GetNumSectors() > 0 && fISO && fISO->GetNumSectors() > 0;
}

OSErr CDataHybrid::UseISOFSSpec(TFSSpec* item, void* parent) {
    return fISO->UseFSSpec(item, parent);
}

void CDataHybrid::SelectMacData() {
    // SelectData returns nothing, so a new choice is found by comparing builder, drive and volume
    // number with those from before. The old builder may be gone by then: its pointer is compared
    // but must not be followed. A cancel without any volume throws out of here before NewMacVolume
    // is reached.
    CMacVolume* before = fMac->GetVolume();
    const short volumeBefore = fMac->GetVolumeInDrive();
    const TDrive driveBefore = fMac->GetDrive();
    fMac->SelectData();
    if (fMac->GetVolume() != before || !(fMac->GetDrive() == driveBefore) || fMac->GetVolumeInDrive() != volumeBefore)
        NewMacVolume();
}

void CDataHybrid::SelectISOData() {
    fISO->UseFSSpec(nullptr, nullptr);
}

void CDataHybrid::NewMacVolume() {
    CMacVolume* volume = fMac->GetVolume();
    if (!volume) {
        fISO->SetMacVRefNum(0);
        return;
    }
    const short vRefNum = volume->GetVRefNum();
    // ISO files address their data in whole sectors, so a shared file has to start on a 2048-byte
    // boundary. Blocks of 4096 bytes leave 4096 % 2048 = 0 and may be copied; blocks of 1536 bytes
    // leave 1536 and force the rebuild.
    if (fMac->GetOptimizeOption() == 0 && volume->GetAllocationBlocksize() % 2048 != 0) {
        UMessenger::ParamText(TCFString(), volume->GetVolumeName(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kSwitchToOptimizeItem);
        fMac->SetOptimizeOption(1);
        // Switching the option replaces the builder, so the old pointer is dropped here. The
        // reference number was read beforehand and still holds.
        volume = fMac->GetVolume();
    }
    fISO->SetMacVRefNum(vRefNum);
    // The hybrid's partition map goes into the ISO system area, so the Mac volume must not make
    // one of its own.
    if (volume) volume->SetCreatePartitionMap(false);
}

void CDataHybrid::ResolveMacReferences() {
    CMacVolume* volume = fMac->GetVolume();
    CISOBuilder* iso = fISO->GetBuilder();
    if (!volume || !iso) return;
    Handle map = NewHandleClear(UPartitionMap::kMapAreaSize);
    FailNIL(map);
    // The ISO part comes first on the track, so its sector count is also where the Mac volume
    // begins. With 5000 ISO sectors, the map and the resolver below are both given 5000; the two
    // must agree.
    volume->CreateHybridPartitionMap(*map, fISO->GetNumSectors());
    // The handle is disposed here only when the ISO builder returns an error, and that has to
    // happen before Fail leaves the method.
    if (OSErr err = iso->SetSystemSectors(map, false)) {
        DisposeHandle(map);
        Fail(err);
    }
    std::unique_ptr<CHFSResolver> resolver(volume->CreateResolver(fISO->GetNumSectors()));
    iso->ResolveSharedData(*resolver);
}

void CDataHybrid::PrepareToWrite(CProgressIndicator* progress) {
    fMac->PrepareToWrite(progress);
    const bool copied = fMac->GetVolume() && fMac->GetOptimizeOption() == 0;
    // A copied volume is mounted around the ISO part's preparation and the resolving, which may
    // need the files on it, and is unmounted again before the writing starts.
    if (copied) fMac->Mount(1);
    fISO->PrepareToWrite(progress);
    ResolveMacReferences();
    if (copied) fMac->Unmount(1);
}

OSErr CDataHybrid::PrepareToWriteAgain(CProgressIndicator* progress) {
    // Both parts are asked before either answer is looked at, so the ISO part is not skipped when
    // the Mac part answers non-zero. One non-zero answer is enough to resolve the references
    // again, and the caller then gets 1, not the part's own code.
    const OSErr mac = fMac->PrepareToWriteAgain(progress);
    const OSErr iso = fISO->PrepareToWriteAgain(progress);
    if (mac || iso) {
        ResolveMacReferences();
        return 1;
    }
    return noErr;
}

void CDataHybrid::PrepareToCheckSpeed(CProgressIndicator* progress) {
    fMac->PrepareToCheckSpeed(progress);
    fISO->PrepareToCheckSpeed(progress);
}

void CDataHybrid::DoneWriting() {
    fMac->DoneWriting();
    fISO->DoneWriting();
}

void CDataHybrid::ReadChunk(CChunk* chunk) {
    HandBuilderItsParts();
    CBuildThread* thread = nullptr;
    // The build thread is made with the chunk that starts at sector 0 and is resumed only once
    // that chunk has gone through the queue; later chunks start no thread.
    if (chunk->FirstSector() == 0) thread = CreateBuildThread(fBuilder);
    chunk->PushQueue(fBuildQueue);
    chunk->PopQueue();
    if (thread) thread->Resume();
}

void CDataHybrid::CalculateHardDiskCacheSize(long limit, long* bytes, long* items) {
    HandBuilderItsParts();
    fBuilder->CalculateHardDiskCacheSize(limit, bytes, items);
}

void CDataHybrid::CacheToHardDisk(long limit, CProgressIndicator* progress) {
    HandBuilderItsParts();
    fBuilder->CacheToHardDisk(limit, progress);
}

void CDataHybrid::GetMacDescription(TCFString& name, TCFString& size, TCFString* details) {
    fMac->GetDescription(name, size, details);
}

void CDataHybrid::GetISODescription(TCFString& name, TCFString& size, TCFString* details) {
    fISO->GetDescription(name, size, details);
}

void CDataHybrid::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    if (fMac)
        fMac->GetDescription(name, size, nullptr);
    else
        name = TCFString(kDescriptions, kNoMacPartItem);
    if (!fISO) return;
    TCFString isoName, isoSize;
    fISO->GetDescription(isoName, isoSize, nullptr);
    // A Mac part named Work and an ISO part named DATA give "Work/DATA".
    name += TCFString("/");
    name += isoName;
    size = isoSize;
}

void CDataHybrid::Save(CKavorSaver& saver, short track) {
    // Track 1 is saved as 1001 and 2001. The two ranges stay apart as long as track numbers are
    // below 1000, and Open must use the same offsets.
    fMac->Save(saver, short(track + kMacTrackOffset));
    fISO->Save(saver, short(track + kISOTrackOffset));
}

// Naming the Mac volume again marks the ISO part changed; an ISO part that
// was unchanged stays so.
Boolean CDataHybrid::Open(CKavorSaver& saver, short track) {
    if (!fMac->Open(saver, short(track + kMacTrackOffset))) return false;
    if (!fISO->Open(saver, short(track + kISOTrackOffset))) return false;
    const Boolean isoChanged = fISO->WasChanged();
    NewMacVolume();
    fISO->RestoreChangedFlag(isoChanged);
    return true;
}

Boolean CDataHybrid::WasChanged() {
    return (fMac && fMac->WasChanged()) || (fISO && fISO->WasChanged());
}

void CDataHybrid::SaveImageFileConfiguration(const TFSSpec& image) {
    fISO->SaveImageFileConfiguration(image);
}
