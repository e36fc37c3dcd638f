// Writing somewhere else than to a recorder: the disc as an image file, to a
// tape or a hard disk, and the image disc that carries a compressed or
// encrypted data disc. The network and mounting images are refused until
// the program has their recorders.
#include "src/app/document/CRiduDORURDoc.h"

#include "base/MacErrors.h"
#include "files/folders/Folders.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/framework/navigation/StDropAreaSuppressDrops.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/StDisableInlineEditing.h"
#include "src/app/CRiduDORURApp.h"
#include "src/images/CHardDiskRecorder.h"
#include "src/images/CImageFileRecorder.h"
#include "src/images/CTapeRecorder.h"
#include "src/images/mounting/CSoftPartition.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/ui/recordersettings/CRecorderSettings.h"
#include "discovery/DNSSD.h"
#include "src/network/client/CSizzlevoireClient.h"
#include "src/network/client/CSizzlevoireExchanger.h"
#include "src/network/client/CSizzlevoireRecorder.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr short kProgress = 204;
constexpr short kProgressImage = 16;
constexpr short kImageStrings = 229;
constexpr short kImageSuffix = 3;

bool HasSectors(CDisc* disc) {
    return disc && disc->GetNumTracks() > 0 && disc->NthTrack(1)->GetNumSectors() != 0;
}

// The builder of the disc's first track when it holds files and folders.
CISOBuilder* GetDiscBuilder(CDisc* disc) {
    if (!disc || disc->GetNumTracks() == 0) return nullptr;
    auto* content = dynamic_cast<CDataFilesNFolders*>(disc->NthTrack(1)->GetTrackData());
    return content ? content->GetBuilder() : nullptr;
}

// A free name for the image in the temporary items folder.
TFSSpec UniqueImageSpec(const TCFString& name) {
    short volume = 0;
    long folder = 0;
    FailOSErr(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &folder));
    return UFSSpec::MakeUniqueName(TFSSpec(volume, UInt32(folder), name));
}

} // namespace

void CRiduDORURDoc::DoSaveAsImage(TFSSpec& file, bool internal) { SaveAsImage(fDisc, file, internal); }

void CRiduDORURDoc::SaveAsImage(CDisc* disc, TFSSpec& file, bool internal) {
    if (!HasSectors(disc)) return;
    long menuBarState = gBartender ? gBartender->SetMenuBarState(0) : 0;
    StDropAreaSuppressDrops noDrops;
    StDisableInlineEditing noInlineEditing;
    fCancelRequested = false;
    std::unique_ptr<CImageFileRecorder> recorder;
    try {
        DeactivatePanesForWriting();
        DisableUIForWriting();
        UFSSpec::FlushAllVolumes();
        recorder = std::make_unique<CImageFileRecorder>();
        if (!internal) disc->PrepareToWrite();
        // A cancel while the disc was checked comes before the image exists.
        if (fCancelRequested) LException::Throw(kSilentErr);
        ShowImageProgress();
        recorder->CreateDiscImage(disc, fProgress, file, disc->GetDiskImageOptions());
        if (recorder->Failed()) LException::Throw(kSilentErr);
    } catch (...) {
        DeactivateCancelBurnButton();
        recorder.reset();
        UndoImageSave(disc, menuBarState);
        if (!internal) CleanConvertedItems();
        throw;
    }
    if (!internal) PlayBING();
    recorder.reset();
    EndImageSave(disc, menuBarState);
    if (!internal) DoneWriting();
    // An image made for a write is still to be written: the write cleans.
    if (!internal) CleanConvertedItems();
}

// The progress bar of an image save, a tape or a remote write, in the window
// as the checked disc shows.
void CRiduDORURDoc::ShowImageProgress() {
    RefreshContentsPane(false, true);
    if (gDesktop) gDesktop->UpdateWindows();
    DeleteWriteProgress();
    fProgress = CreateZ5ThermometerPane();
    fProgress->SetIndString(kProgress, kProgressImage);
}

// The success road of those saves: the window and menus as they were.
void CRiduDORURDoc::EndImageSave(CDisc* disc, long menuBarState) {
    fWriting = false;
    if (fProgressArea) fProgressArea->Hide();
    if (gBartender) gBartender->SetMenuBarState(menuBarState);
    disc->DoneWriting();
    RefreshContentsPane(false, false);
    DeleteWriteProgress();
}

// The failure road of an image save: the window and menus as they were.
void CRiduDORURDoc::UndoImageSave(CDisc* disc, long menuBarState) {
    if (fProgressArea) fProgressArea->Hide();
    fWriting = false;
    try {
        disc->DoneWriting();
    } catch (...) {
    }
    RefreshContentsPane(false, false);
    DeleteWriteProgress();
    if (gBartender) gBartender->SetMenuBarState(menuBarState);
    DoneWriting();
}

CDisc* CRiduDORURDoc::CreateCompressedAndEncrytedDiscImageDisc(CDisc* source) {
    TCFString imageName = source->GetImageFileName();
    TFSSpec file = UniqueImageSpec(imageName + TCFString(kImageStrings, kImageSuffix));
    std::unique_ptr<CDisc> disc;
    try {
        SaveAsImage(source, file, true);
        disc.reset(UDisc::NewDisc(kDataDiscType));
        FailOSErr(disc->ChooseData(&file, nullptr));
        CISOBuilder* from = GetDiscBuilder(source);
        CISOBuilder* to = GetDiscBuilder(disc.get());
        if (from && to) {
            to->GetRoot()->SetMacName(imageName, 0);
            to->SetFileSystemType(from->GetFileSystemType());
        }
        disc->SetDiscName(source->GetDiscName());
        disc->PrepareToWrite();
        fConvertedItems.push_back(file.GetPosixPath());
    } catch (...) {
        disc.reset();
        UFSSpec::Delete(file, false);
        throw;
    }
    return disc.release();
}

void CRiduDORURDoc::CleanConvertedItems() {
    for (const std::string& path : fConvertedItems) UFSSpec::Delete(TFSSpec(path.c_str()), false);
    fConvertedItems.clear();
    if (gPrefs) UKavorConvertedItems::CleanConvertedItemsFolder(UKavorConvertedItems::kAfterWrite);
}

constexpr short kCDROMDiscType = 4;

// The image a CD-ROM disc reads from is mounted; without one the user
// chooses an image, which a CD-ROM disc then takes as its data too.
void CRiduDORURDoc::DoMountDiscImage() {
    CDisc* disc = GetDisc();
    const bool cdrom = disc && disc->GetDiscType() == kCDROMDiscType;
    if (cdrom) {
        for (short index = 1; index <= disc->GetNumTracks(); ++index) {
            CTrack* track = disc->NthTrack(index);
            if (track->GetTrackType() == CTrack::kCDDA) continue;
            TFSSpec file;
            if (track->GetTrackData() && track->GetTrackData()->GetFSSpec(file)) return MountImageFile(&file);
            break;
        }
    }
    CSoftPartition partition;
    partition.OpenImage(nullptr);
    TFSSpec chosen;
    if (cdrom && partition.GetFSSpec(chosen)) OpenFileFSSpec(&chosen, 0);
}

// The disc goes to a recorder of another machine: the job's hints and who
// sends it travel ahead, the image follows as the pipeline makes it, and
// this window shows the upload's progress.
void CRiduDORURDoc::DoSizzlevoireBurn(CSizzlevoireRecorder* remote) {
    if (!HasSectors(fDisc)) return;
    long menuBarState = gBartender ? gBartender->SetMenuBarState(0) : 0;
    StDropAreaSuppressDrops noDrops;
    StDisableInlineEditing noInlineEditing;
    fCancelRequested = false;
    try {
        if (!CImageFileRecorder::CanCreateImage(fDisc)) LException::Throw(kSilentErr);
        DeactivatePanesForWriting();
        DisableUIForWriting();
        UFSSpec::FlushAllVolumes();
        // The tracks' places go out with an audio disc's description before
        // its sound: they must be laid out as the sound will be.
        if (fDisc->AdjustTrackPauses(true)) {
            RefreshContentsPane(false, true);
            if (fWindow) fWindow->Update();
        }
        fDisc->PrepareToWrite();
        if (fCancelRequested) LException::Throw(kSilentErr);
        ShowImageProgress();
        CSizzlevoireExchanger exchanger(CSizzlevoireHints(1, SizzlevoireHintsText(fDisc)));
        CDNSSDParser user;
        user.Append("DiscName", fDisc->GetDiscName());
        user.Append("UserName", USizzlevoireText::FromUTF8(DNSSDUserName()));
        user.Append("HostName", USizzlevoireText::FromUTF8(DNSSDMachineName()));
        remote->Connect(fDisc, fProgress, nullptr, &exchanger, user.Format(), LXSocketAddress::sInvalid, TCFString());
        if (remote->Failed()) {
            TCFString text;
            const SInt32 code = remote->GetFailure(text);
            if (code != 0) CSizzlevoireClient::ThrowFailure(code, text);
            LException::Throw(kSilentErr);
        }
    } catch (...) {
        DeactivateCancelBurnButton();
        UndoImageSave(fDisc, menuBarState);
        throw;
    }
    PlayBING();
    EndImageSave(fDisc, menuBarState);
    DoneWriting();
}

// The recorder settings of this write, then what the server needs to know
// of the disc.
TCFString CRiduDORURDoc::SizzlevoireHintsText(CDisc* disc) {
    CDNSSDParser items;
    items.Append("DiscName", disc->GetDiscName());
    items.Append("DiscType", TCFString::Int(int(disc->IsAudioDisc() ? 6 : disc->GetDiscType())));
    items.Append("DiscSubtype", TCFString::Int(disc->GetDiscSubtype()));
    return CRecorderSettings(true, disc).Serialize() + items.Format();
}

void CRiduDORURDoc::DoWriteToTape(DeviceRef& /*device*/, unsigned char /*flag*/) { WriteToDevice(true); }

void CRiduDORURDoc::DoWriteToSCSIDisk(DeviceRef& /*device*/, unsigned char /*flag*/) { WriteToDevice(false); }

// The tape's and the hard disk's write differ in little: only the tape
// sounds when done and cleans the converted items, as a hard disk written
// from them may still be read back.
void CRiduDORURDoc::WriteToDevice(bool tape) {
    if (!HasSectors(fDisc)) return;
    CDisc* disc = fDisc;
    long menuBarState = gBartender ? gBartender->SetMenuBarState(0) : 0;
    StDropAreaSuppressDrops noDrops;
    StDisableInlineEditing noInlineEditing;
    fCancelRequested = false;
    std::unique_ptr<CTapeRecorder> tapeRecorder;
    std::unique_ptr<CHardDiskRecorder> diskRecorder;
    try {
        DeactivatePanesForWriting();
        DisableUIForWriting();
        UFSSpec::FlushAllVolumes();
        if (tape)
            tapeRecorder = std::make_unique<CTapeRecorder>();
        else
            diskRecorder = std::make_unique<CHardDiskRecorder>();
        disc->PrepareToWrite();
        ShowImageProgress();
        DeviceRef none = 0;
        bool failed;
        if (tape) {
            tapeRecorder->WriteToTape(disc, none, 0, fProgress);
            failed = tapeRecorder->Failed();
        } else {
            diskRecorder->WriteToHardDisk(disc, none, 0, fProgress);
            failed = diskRecorder->Failed();
        }
        if (failed) LException::Throw(kSilentErr);
    } catch (...) {
        DeactivateCancelBurnButton();
        tapeRecorder.reset();
        diskRecorder.reset();
        UndoImageSave(disc, menuBarState);
        if (tape) CleanConvertedItems();
        throw;
    }
    if (tape) PlayBING();
    tapeRecorder.reset();
    diskRecorder.reset();
    EndImageSave(disc, menuBarState);
    if (!tape) DeactivateCancelBurnButton();
    DoneWriting();
    if (tape) CleanConvertedItems();
}
