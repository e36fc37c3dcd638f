/*
 * Manages a session made of a Mac volume and an ISO 9660 part that follows the CD Extra folder on
 * that volume. Choosing a volume runs the initial check, which can have CCDplus write the folder
 * from an album file first. fQuacUsed, fQuacFile and fQuacTime remember that album file for the
 * later checks and for the saved document. Writing repeats the check, sets the session start, lays
 * out the tree, finishes its files and writes them back to the volume. Where the user must be
 * stopped, kSilentErr is thrown.
 */
#include "src/contents/cdextra/CDataCDPlus.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/cdextra/CCDplus.h"
#include "src/contents/cdextra/CQuACReader.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/windows/CDesktop.h"
#include "src/recording/CRecorder.h"
#include "src/ui/sessions/CVerifier.h"
#include "src/ui/volumedialogs/CPVDDialog.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr unsigned long kSpinTicks = 80;
constexpr short kNextWritableMode = 2;
constexpr short kCheckFailedItem = 11;
constexpr short kTakeButton = 1, kDefaultButton = 2;

[[noreturn]] void StopSilently() { LException::Throw(kSilentErr); }

void UpdateWindows() {
    if (gDesktop) gDesktop->UpdateWindows();
}

UInt32 ModificationTime(const TFSSpec& file) { return file.GetModificationDate().lowSeconds; }

void Param1(const TCFString& text) { UMessenger::ParamText(TCFString(), text, TCFString(), TCFString()); }

} // namespace

// Declining one file brings up the next. When all are declined, file keeps the value it came with.
bool UseQuacFile(short volume, TFSSpec& file) {
    for (const TFSSpec& candidate : CCDplus::FindQuACFiles(volume)) {
        Param1(candidate.GetName());
        if (UMessenger::PresentAlert(CDataCDPlus::kOfferAlbumAlert, kDefaultButton) == kTakeButton) {
            file = candidate;
            return true;
        }
    }
    return false;
}

CDataCDPlus::CDataCDPlus() {
    CISOBuilder* iso = fISO->GetBuilder();
    iso->SetDiscType(3);
    iso->SetResolveAliasOption(2);
    iso->SetUseAppleExtensions(0);
    fMac->SetAllowMultisessionBootDisk(1);
}

CDataCDPlus::~CDataCDPlus() = default;

// 0 stands for no volume, whether the Mac part or only its volume is missing.
short CDataCDPlus::MacVolume() {
    CMacVolume* volume = fMac ? fMac->GetVolume() : nullptr;
    return volume ? volume->GetVRefNum() : 0;
}

// An album file serves only to find its volume here; NewMacVolume then offers every album file in
// that volume's root. An ignored item also returns noErr.
OSErr CDataCDPlus::UseFSSpec(const TFSSpec* item, void*) {
    if (!item) {
        SelectMacData();
        return noErr;
    }
    const bool album = !item->IsFolder() && item->GetFileType() == CQuACReader::kFileType;
    if (album || item->IsVolume()) {
        fMac->UseVolume(item->GetVolume(), true);
        NewMacVolume();
    }
    return noErr;
}

// The base class takes over the volume first, since MacVolume reads it from there. Without a
// volume there is nothing to check and only the change flag is set.
void CDataCDPlus::NewMacVolume() {
    CDataHybrid::NewMacVolume();
    if (const short volume = MacVolume()) {
        UInt16 attributes = 0;
        UHFS::LocalGetVolumeInfo(volume, nullptr, nullptr, nullptr, nullptr, &attributes);
        // The CD Extra folder is written back to this volume, so either kind of lock rules it out.
        if (attributes & (kFSVolFlagHardwareLockedMask | kFSVolFlagSoftwareLockedMask)) {
            Param1(fMac->GetVolume()->GetVolumeName());
            UMessenger::PostMessage(kMessages, kLockedItem);
            StopSilently();
        }
        DoInitialVolumeCheck(volume);
    }
    SetChanged();
}

// An empty ISO part makes the total 0 even when the Mac part has sectors; GetDescription takes 0
// to mean that there is nothing to describe.
long CDataCDPlus::GetNumSectors() {
    if (!fISO || fISO->GetNumSectors() == 0) return 0;
    return (fMac ? fMac->GetNumSectors() : 0) + fISO->GetNumSectors();
}

void CDataCDPlus::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    const long sectors = GetNumSectors();
    if (sectors == 0) return;
    TCFString size1, isoName;
    if (fMac)
        fMac->GetDescription(name, size1, nullptr);
    else
        name = TCFString(kDescriptions, kNoMacPartItem);
    if (fISO)
        fISO->GetDescription(isoName, size1, nullptr);
    else
        isoName = TCFString(kDescriptions, kNoMacPartItem);
    name += TCFString("/");
    name += isoName;
    char megabytes[32];
    // Sectors hold 2048 bytes, so 5120 of them give 10.0. The sizes of the two parts that came
    // back in size1 are not used.
    std::snprintf(megabytes, sizeof megabytes, "%.1f ", double(sectors) * 2048 / (1024.0 * 1024.0));
    size = TCFString(megabytes);
    size += TCFString(CDataHFSVolume::kDescriptions, CDataHFSVolume::kSizeUnitItem);
    if (details && fQuacUsed)
        *details = TCFString(kDescriptions, kAlbumFormatItem).ReplaceSubstring(TCFString("^0"), fQuacFile.GetName());
}

Boolean CDataCDPlus::WasChanged() { return CTrackData::WasChanged() || (fMac && fMac->WasChanged()); }

// ---- checks of the volume

void CDataCDPlus::DoInitialVolumeCheck(short volume) {
    // An album file taken earlier belongs to the volume used before. The flag comes back only when
    // the new volume's folder has been made from an album file.
    fQuacUsed = false;
    CISOBuilder* iso = fISO->GetBuilder();
    if (iso->GetRoot()) iso->Remove(0, long(0));
    UpdateWindows();
    // The album file must be turned into the folder before CheckCDPlusHierarchy below looks at the
    // volume.
    if (UseQuacFile(volume, fQuacFile)) {
        UpdateHierarchyFromQuacFile();
        SetChanged();
    }
    CCDplus::CheckCDPlusHierarchy(iso, volume);
    fISO->Recalc();
}

// The date and the flag are set only after the folder has been made, so an exception on the way
// does not record an album file as processed.
void CDataCDPlus::UpdateHierarchyFromQuacFile() {
    UpdateWindows();
    StSpinCursor busy(kSpinTicks);
    CCDplus::ProcessQuacFile(fQuacFile);
    fQuacTime = ModificationTime(fQuacFile);
    fQuacUsed = true;
}

// Offers to make the folder again when the album file's date has changed since it was last
// processed.
void CDataCDPlus::DoFinalVolumeCheck(short volume) {
    if (fQuacUsed) {
        Param1(fQuacFile.GetName());
        // Any difference counts, an older date too. If the user declines, the old date stays in
        // fQuacTime and the question comes again at the next check.
        if (ModificationTime(fQuacFile) != fQuacTime &&
            UMessenger::PresentAlert(kAlbumChangedAlert, kDefaultButton) == kTakeButton) {
            UpdateHierarchyFromQuacFile();
            SetChanged();
        }
    }
    CCDplus::CheckCDPlusHierarchy(fISO->GetBuilder(), volume);
    fISO->Recalc();
}

// ---- writing

void CDataCDPlus::PrepareToWrite(CProgressIndicator* progress) {
    CISOBuilder* iso = fISO->GetBuilder();
    // Holding the Control key opens the volume descriptor dialog before anything is laid out;
    // leaving it with a false result stops the write.
    if (UEvents::ControlKeyIsDown()) {
        if (!CPVDDialog::DoPVDDLOG(iso->GetPVD())) StopSilently();
        SetChanged();
    }
    const short volume = MacVolume();
    DoFinalVolumeCheck(volume);
    // Added after the check and before Recalc, so that the album file's own sectors are counted.
    if (fQuacUsed) CCDplus::AddQuACFileToBuilder(*iso, fQuacFile);
    fISO->Recalc();
    long start = 0;
    // Without a recorder the start stays 0; a recorder that cannot give an address stops the
    // write.
    if (gRecorder && gRecorder->GetNextWritableAddress(&start, kNextWritableMode) != 0) StopSilently();
    // Must be set before FinalizeCDPlus, which lays out the tree.
    iso->SetSessionStart(start);
    FinalizeCDPlus(progress, iso, volume);
}

// Names come first, then the user's verification and the folder checks, then the layout. Anything
// that fails before the layout stops the write while the folder on the volume is still untouched
// by this method.
void CDataCDPlus::FinalizeCDPlus(CProgressIndicator* progress, CISOBuilder* builder, short volume) {
    builder->SetAppendVersionNumbers(true);
    builder->SetNaming(CISOBuilder::kNamingRelaxed);
    if (OSErr err = builder->UpdateNames(0, true)) LException::Throw(err);
    // One bad name is enough, so no more than one is asked for. Only then are the names made again
    // under the Joliet rules.
    if (builder->GetBadNames(nullptr, 1) > 0) {
        builder->SetNaming(CISOBuilder::kNamingJoliet);
        if (OSErr err = builder->UpdateNames(0, true)) LException::Throw(err);
    }
    if (!CVerifier::VerifyISOBuilder(builder) || builder->CheckWasStopped()) StopSilently();
    UpdateWindows();
    StSpinCursor busy(kSpinTicks);
    // No album reader is needed, because the files already exist and are only checked and finished
    // here.
    CCDplus files(builder, nullptr);
    const bool folders = files.CheckDirectories(false);
    // The picture check can add stills to the tree, so it has to run before the layout. It is
    // skipped when the folders already fail.
    if (!folders || !files.CheckPictureIntegrity()) {
        UMessenger::PostMessage(kMessages, kCheckFailedItem);
        StopSilently();
    }
    builder->PrepareToBuild();
    files.FinishCDplusFirst();
    // The layout is made anew after the first finishing step. The second step waits until the Mac
    // part is prepared and its references are resolved.
    builder->PrepareToBuild();
    fMac->PrepareToWrite(progress);
    ResolveMacReferences();
    files.FinishCDplusSecond();
    // Comes last, so that the volume receives the files as both finishing steps left them.
    CCDplus::DumpToVolume(builder, volume);
}

// A different start makes the old layout useless, so the whole of PrepareToWrite runs again, with
// its checks and alerts.
OSErr CDataCDPlus::PrepareToWriteAgain(CProgressIndicator* progress) {
    if (fISO->GetBuilder()->GetSessionStart() == CRecorder::GetSessionStart()) return 0;
    PrepareToWrite(progress);
    return 1;
}

// Takes the same first steps as PrepareToWrite but leaves out FinalizeCDPlus, so no session start
// is set and the files are not finished.
void CDataCDPlus::PrepareToCheckSpeed(CProgressIndicator* progress) {
    DoFinalVolumeCheck(MacVolume());
    if (fQuacUsed) CCDplus::AddQuACFileToBuilder(*fISO->GetBuilder(), fQuacFile);
    fISO->Recalc();
    fISO->PrepareToCheckSpeed(progress);
    fMac->PrepareToCheckSpeed(progress);
}

// ---- the document

void CDataCDPlus::Save(CKavorSaver& saver, short track) {
    fMac->Save(saver, short(track + kMacTrackOffset));
    // Bytes 0 to 3 hold the file reference and 4 to 7 the album file's date, highest byte first;
    // the rest stays zero. A reference of 0 means that no album file is in use.
    UInt8 record[kRecordSize] = {};
    const short reference = fQuacUsed ? saver.SaveFileReference(fQuacFile) : 0;
    WriteBE32(record, UInt32(SInt32(reference)));
    WriteBE32(record + 4, fQuacTime);
    saver.SaveTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
}

// Fails only when the Mac part cannot be opened. A lost album file is reported, and the document
// then opens as if its volume had just been chosen.
Boolean CDataCDPlus::Open(CKavorSaver& saver, short track) {
    if (!fMac->Open(saver, short(track + kMacTrackOffset))) return false;
    UInt8 record[kRecordSize] = {};
    saver.GetTrackConfiguration(track, record, kRecordSize);
    RestoreChangedFlag(0);
    const short reference = short(SInt32(ReadBE32(record)));
    if (reference == 0) {
        NewMacVolume();
        // NewMacVolume has marked the document as changed. Opening alone is no change, so the mark
        // stays only if the user took an album file just now.
        RestoreChangedFlag(fQuacUsed);
        return true;
    }
    TFSSpec file;
    const short volume = MacVolume();
    // Resolving the reference is not enough: the file must also be among the album files in the
    // root of the Mac part's volume.
    if (saver.ResolveFileReference(reference, file) == noErr && volume != 0) {
        for (const TFSSpec& album : CCDplus::FindQuACFiles(volume)) {
            if (!(album == file)) continue;
            fQuacFile = album;
            fQuacTime = ReadBE32(record + 4);
            fQuacUsed = true;
            // The base class's version is called on purpose. The one of this class would clear
            // fQuacUsed and offer the album files again.
            CDataHybrid::NewMacVolume();
            UpdateHierarchyFromQuacFile();
            DoFinalVolumeCheck(volume);
            return true;
        }
    }
    SysBeep(1);
    // An unresolved file may have no valid name of its own, so the name kept with the document is
    // shown instead.
    Param1(file.IsValid() ? file.GetName() : saver.GetFileReferenceName(reference));
    UMessenger::PostMessage(kMessages, kAlbumMissingItem);
    NewMacVolume();
    return true;
}
