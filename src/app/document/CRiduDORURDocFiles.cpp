// Closing the discs and the document, what the document takes in (its own
// documents, disc images, folders, volumes and drops) and how it saves and
// reverts its document file.
#include "src/app/document/CRiduDORURDoc.h"

#include "carbon/processes/Sound.h"
#include "files/Files.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/CRiduDORURApp.h"
#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/controllers/CZ5UIController.h"
#include "src/app/discpanes/CDiscPane.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/disc/CDisc.h"
#include "src/disc/CKavorSaver.h"
#include "src/disc/UDisc.h"

#include <vector>
#include "src/recording/devices/TDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/CTOC.h"
#include "src/disc/images/UDiscImage.h"
#include "src/disc/images/tDiscImageDescription.h"
#include "src/audio/mp3/UMP3.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CResFile.h"
#include "src/foundation/files/StCurrentResFile.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/scripting/CAppleEvent.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The question before a changed disc goes: as a sheet on the main window,
// or as an alert; its texts name the document, the action and the disc type.
constexpr short kSaveSheetAlert = 153;
constexpr short kSaveAlert = 152;
constexpr short kSaveItem = 1;
constexpr short kCancelItem = 3;
constexpr short kMenuTexts = 128;
constexpr short kQuittingText = 1;
constexpr short kClosingText = 2;
constexpr short kDiscTypeNames = 132;

// Never-saved discs of these types hold work the user made by hand.
bool AsksWithoutFile(short discType) {
    switch (discType) {
    case 2:
    case 3:
    case 6:
    case 13:
    case 14:
    case 16:
    case 18:
        return true;
    default:
        return false;
    }
}

} // namespace

// --- Whether a disc may go

bool CRiduDORURDoc::GetChanged() {
    if (fChanged) return true;
    return fDisc && fDisc->WasChanged(fFile != nullptr);
}

bool CRiduDORURDoc::CanCloseDisc(short discType) {
    CDisc* disc = GetKeptDisc(discType);
    if (!disc || disc->GetNumTracks() == 0) return true;
    bool hasFile = KeptFile(discType) != nullptr;
    if (!disc->WasChanged(hasFile)) return true;
    return !hasFile && !AsksWithoutFile(discType);
}

bool CRiduDORURDoc::ConfirmClose(bool quitting) {
    if (!fDisc || CanCloseDisc(fDiscType) || saveOption == kSaveNo) return true;
    CKavorPrefs* prefs = Prefs();
    bool anyFile = fFile != nullptr;
    for (CResFile* file : fFiles)
        anyFile = anyFile || file != nullptr;
    if (prefs && !prefs->GetAlwaysSaveAtQuit() && !anyFile) return true;
    if (!GetChanged()) return true;
    if (fWindow) fWindow->Update();
    short answer = kSaveItem;
    if (saveOption == kSaveAsk && fAskToSave) {
        if (gApplication) gApplication->RequestInteraction(true);
        UMessenger::ParamText(GetName(), TCFString(kMenuTexts, quitting ? kQuittingText : kClosingText),
                              TCFString(kDiscTypeNames, fDiscType), TCFString());
        if (UMessenger::UsingSheets() && fWindow)
            answer = UMessenger::PresentSheetAlert(kSaveSheetAlert, kCancelItem, fWindow->GetMacWindow());
        else
            answer = UMessenger::PresentAlert(kSaveAlert, kCancelItem);
    }
    if (answer == kSaveItem) {
        if (gWatchCursor) SetCursor(*gWatchCursor);
        return DoSave();
    }
    return answer != kCancelItem;
}

bool CRiduDORURDoc::CloseCurrentDisc(bool quitting) {
    if (!ConfirmClose(quitting)) return false;
    if (fFile) fFile->Close();
    return true;
}

// The current disc first, then each other disc that would ask, shown while
// it asks.
bool CRiduDORURDoc::CloseAllDiscs(bool quitting) {
    if (!CloseCurrentDisc(quitting)) return false;
    for (short discType = 1; discType <= kHighestDiscType; ++discType) {
        if (discType == fDiscType || CanCloseDisc(discType)) continue;
        SetDiscType(discType);
        if (gDesktop) gDesktop->UpdateWindows();
        if (!CloseCurrentDisc(quitting)) return false;
    }
    return true;
}

void CRiduDORURDoc::ForgetFile() {
    if (!fFile) return;
    for (CResFile*& file : fFiles)
        if (file == fFile) file = nullptr;
    delete fFile;
    fFile = nullptr;
}

// --- Taking things in

namespace {

constexpr OSType kDocumentFileType = 'ZaZA';
constexpr OSType kPlugInFileType = 'KPLG';
constexpr OSType kFolderType = 'fold';
constexpr short kFileMessages = 202;
constexpr short kUnreadableDocumentItem = 9;
constexpr short kPlugInItem = 47;
constexpr short kUnsupportedDocumentBeep = 7;
constexpr long kBusyCursorDelay = 80;
constexpr SInt8 kReadPermission = 1;
constexpr SInt8 kReadWritePermission = 3;
constexpr short kAudioDiscType = 6;
constexpr short kCDROMDiscType = 4;
constexpr short kXADiscType = 5;
constexpr short kCDIDiscType = 7;
constexpr short kBinCueDiscType = 19;
constexpr short kVideoDiscType = 18;
constexpr short kMP3DiscType = 16;
constexpr short kHFSDiscType = 1;
// Sound regions dragged from sound editors, in their two forms.
constexpr OSType kVerisaDragFlavor = OSType('T') << 24 | OSType('G') << 16 | OSType('H') << 8 | 0xAA;
constexpr OSType kGyreDragFlavor = 'TGH2';
constexpr long kVerisaFlavorSize = 172;
constexpr long kGyreFlavorSize = 666;
constexpr long kAppendTrack = 32000;

// Compared as the file system spells them: "X.ISO" is not taken for an image
// by its name.
constexpr const char* kDiskImageSuffixes[] = {".dmg", ".smi", ".img", ".cdr", ".dvdr", ".iso", ".kavor"};

bool IsOneOf(short value, std::initializer_list<short> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

void StartBusyCursor() {
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
}

void UpdateAllWindows() {
    if (gDesktop) gDesktop->UpdateWindows();
}

} // namespace

bool IsDiskImageExtension(const TCFString& suffix) {
    for (const char* image : kDiskImageSuffixes)
        if (suffix.CompareTo(TCFString(image), 0) == 0) return true;
    return false;
}

void CRiduDORURDoc::OpenFile(const TFSSpec& spec) {
    OpenFileFSSpec(&spec, 0);
}

// Only the first item of a request carries how many follow it, so that a
// drop of several folders makes one volume to hold them.
void CRiduDORURDoc::OpenFiles(std::vector<TFSSpec>& list) {
    if (UDisc::ExpandAudioFSSpecList(list, false) && fDisc && fDisc->CalcDiscSize(false, false) == 0)
        SwitchToType(kAudioDiscType);
    long count = long(list.size());
    for (long i = 0; i < count; ++i)
        OpenFileFSSpec(&list[size_t(i)], i == 0 ? count - 1 : 0);
}

// An inactive document has a dialog in front of it and takes nothing in; in
// server mode its window is never shown, so it never becomes active, yet
// scripts and open events still bring it files.
void CRiduDORURDoc::OpenFileFSSpec(const TFSSpec* spec, long more) {
    if (!(IsActive() || gServerMode) || IsWriting() || !spec) return;
    StAllocCanFail reserve;
    RefreshContentsPane(false, true);
    switch (SortByFileType(*spec, more)) {
    case Intake::kTaken:
        return;
    case Intake::kAudio:
        TakeAudioFile(*spec);
        return;
    case Intake::kVideo:
        SortVideoFile(*spec);
        break;
    case Intake::kItem:
        break;
    }
    TakeItem(*spec, more);
    RefreshContentsPane(false, true);
}

// The Finder's file type decides first; only files of other types are
// judged by their name.
CRiduDORURDoc::Intake CRiduDORURDoc::SortByFileType(const TFSSpec& spec, long more) {
    OSType type = spec.GetFileType();
    switch (type) {
    case kDocumentFileType:
        OpenDisc(spec);
        return Intake::kTaken;
    case kPlugInFileType:
        UMessenger::ParamText(spec.GetName(), TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kFileMessages, kPlugInItem);
        return Intake::kTaken;
    case kFolderType:
        if (spec.IsVolume() && more == 0) {
            OpenVolume(spec);
            return Intake::kTaken;
        }
        if (!IsOneOf(fDiscType, {2, 3, 18, 14, 16})) {
            const bool wasXA = fDiscType == kXADiscType;
            SwitchToType(kDataDiscType);
            if (wasXA) KeepXAVolume();
        }
        return Intake::kItem;
    case 'AIFF':
    case 'AIFC':
    case 'Sd2f':
    case 'trak':
        return Intake::kAudio;
    case 'M3Im':
    case 'GImg':
    case 'DvIm':
    case 'DImg':
    case 'HImg':
    case 'UImg':
    case 'iImg':
    case 'hImg':
        SwitchToType(kCDROMDiscType);
        return Intake::kItem;
    case tDiscImageDescription::kVideoCDImage:
    case tDiscImageDescription::kCDiImage:
    case tDiscImageDescription::kSuperVideoCDImage:
        SwitchToType(DiscTypeForImage(spec, type));
        return Intake::kItem;
    default:
        return SortByName(spec, type);
    }
}

short CRiduDORURDoc::DiscTypeForImage(const TFSSpec& spec, OSType type) const {
    if (type == tDiscImageDescription::kVideoCDImage || type == tDiscImageDescription::kSuperVideoCDImage)
        return kCDROMDiscType;
    tDiscImageDescription description;
    if (!UDiscImage::DetectDiscImageType(spec, description))
        description.imageKind = tDiscImageDescription::kGenericImage;
    if (description.imageKind == tDiscImageDescription::kCDiImage) return kCDIDiscType;
    return fDiscType == kXADiscType ? kXADiscType : kCDROMDiscType;
}

// Disc images and bin/cue pairs go to the disc at once; an MP3 file is
// audio; anything else is an MPEG film for a video disc or is looked at as a
// film that may need to be converted.
CRiduDORURDoc::Intake CRiduDORURDoc::SortByName(const TFSSpec& spec, OSType type) {
    TCFString suffix = spec.GetName().Suffix();
    if (IsDiskImageExtension(suffix) || suffix == TCFString(".cue") || suffix == TCFString(".bin")) {
        SwitchToType(IsDiskImageExtension(suffix) ? kCDROMDiscType : kBinCueDiscType);
        FailOSErr(fDisc->ChooseData(&spec, nullptr));
        RefreshContentsPane(false, true);
        return Intake::kTaken;
    }
    // An MP3 disc keeps its MP3 files as files.
    bool film = fDiscType == kVideoDiscType && (type == 'MPEG' || type == 'MPG ');
    if (!film && fDiscType != kMP3DiscType && UMP3::IsMP3File(spec, type)) return Intake::kAudio;
    return Intake::kVideo;
}

// A refused file has been named to the user already.
void CRiduDORURDoc::TakeAudioFile(const TFSSpec& spec) {
    SwitchToType(kAudioDiscType);
    if (spec.GetFileType() == 'trak') {
        UMessenger::RequestInteraction(true, -2);
        UpdateAllWindows();
    }
    UDisc::AddAudioTrack(fDisc, spec, 32000, nullptr, nullptr);
    RefreshContentsPane(false, true);
}

// An MPEG film belongs on a video disc; other files go on a data disc, an
// HFS disc giving way to files and folders.
void CRiduDORURDoc::SortVideoFile(const TFSSpec& spec) {
    OSType type = spec.GetFileType();
    if (type == 'MPEG' || type == 'MPG ')
        SwitchToType(kVideoDiscType);
    else if (fDiscType == kHFSDiscType)
        SwitchToType(kDataDiscType);
}

// The first of several folders on a data disc asks for a volume of the
// default name to hold them all, rather than becoming the volume itself.
void CRiduDORURDoc::TakeItem(const TFSSpec& spec, long more) {
    if (!fDisc) Fail(paramErr);
    if (IsOneOf(fDiscType, {13, 2, 3, 14}) && spec.IsFolder() && more > 0) {
        TFSSpec newVolume(CDataFilesNFolders::kNewVolumeVRefNum, 0);
        FailOSErr(fDisc->ChooseData(&newVolume, nullptr));
    }
    FailOSErr(fDisc->ChooseData(&spec, nullptr));
}

// A folder given to a CD-ROM XA disc makes a files-and-folders volume of
// it that stays XA: the user asked for XA sectors, not for mode 1.
void CRiduDORURDoc::KeepXAVolume() {
    CISOBuilder* builder = UDisc::GetISOBuilder(fDisc, false);
    if (!builder || builder->GetDiscType() != 0) return;
    builder->SetDiscType(1);
    if (auto* files = dynamic_cast<CDataFilesNFolders*>(fDisc->GetDataTrackData())) files->Recalc();
}

void CRiduDORURDoc::SwitchToType(short discType) {
    if (discType != fDiscType) SetDiscType(discType);
}

// A remote volume, an ISO 9660 or other foreign volume goes onto a data disc
// of its kind; an audio CD makes an audio disc of its tracks. A DVD disc
// takes every volume as it is.
void CRiduDORURDoc::OpenVolume(const TFSSpec& volume) {
    if (fDiscType != 14) SwitchToType(DiscTypeForVolume(volume));
    if (!fDisc) Fail(paramErr);
    FailOSErr(fDisc->ChooseData(&volume, nullptr));
    RefreshContentsPane(false, true);
}

short CRiduDORURDoc::DiscTypeForVolume(const TFSSpec& volume) const {
    FSVolumeInfo info{};
    FailOSErr(FSGetVolumeInfo(volume.GetVolume(), 0, nullptr, kFSVolInfoFSInfo, &info, nullptr, nullptr));
    if (info.signature == kAudioCDSigWord) return kAudioDiscType;
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec block{};
    block.ioParam.ioVRefNum = volume.GetVolume();
    block.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    block.ioParam.ioReqCount = sizeof parms;
    bool remote = PBHGetVolParmsSync(&block) == noErr && parms.vMServerAdr != 0;
    if (remote) return fDiscType == 2 ? short(2) : kDataDiscType;
    if (info.filesystemID != 0) return info.signature == kISO9660SigWord ? short(2) : kDataDiscType;
    return IsOneOf(fDiscType, {1, 3, 10}) ? fDiscType : kDataDiscType;
}

// Drops of files open them as the open command does; sound regions dragged
// from sound editors make audio tracks.
void CRiduDORURDoc::AcceptDropData(CDropData* data) {
    if (!data) return;
    if (data->flavor == CDropData::kFilesFlavor)
        OpenFiles(data->files);
    else if (data->flavor == kVerisaDragFlavor)
        AddVerisaFlavorList(&data->data);
    else if (data->flavor == kGyreDragFlavor)
        AddGyreFlavorList(&data->data);
}

// Sound regions become tracks of an audio disc, which the document switches
// to first. A list whose elements are not of the flavour's size comes from
// something else and is left alone.
void CRiduDORURDoc::AddVerisaFlavorList(CArray* list) {
    if (!list || list->GetElementSize() != kVerisaFlavorSize || !IsActive()) return;
    SwitchToType(kAudioDiscType);
    if (!fDisc) return;
    RefreshContentsPane(false, true);
    AddFlavorTracks(*list, &UDisc::AddVerisaDragFlavor);
}

void CRiduDORURDoc::AddGyreFlavorList(CArray* list) {
    if (!list || list->GetElementSize() != kGyreFlavorSize || !IsActive() || IsWriting()) return;
    SwitchToType(kAudioDiscType);
    if (!fDisc) return;
    AddFlavorTracks(*list, &UDisc::AddGyreDragFlavor);
}

// Each element in turn, at the end of the disc; an element that cannot be
// added was told by the adding itself.
void CRiduDORURDoc::AddFlavorTracks(CArray& list, CCDDATrack* (*add)(CDisc*, const UInt8*, long, long)) {
    std::vector<UInt8> element(size_t(list.GetElementSize()));
    for (long index = 1; index <= list.GetNumItems(); ++index) {
        list.GetArrayItem(element.data(), index);
        add(fDisc, element.data(), long(element.size()), kAppendTrack);
    }
    RefreshContentsPane(true, true);
}

// Only media assets that came or went while the files were opened wait.
void CRiduDORURDoc::DoneOpening() {
    if (fMediaAssetTodo && fMediaAssetTodo->GetNumItems() > 0) HandleMediaAssetTodos();
}

// --- Documents

// A document of this program: the disc type it was saved from becomes
// current and reads it. Opening the open document again only offers to go
// back to its saved state.
void CRiduDORURDoc::OpenDisc(const TFSSpec& spec) {
    StartBusyCursor();
    UpdateAllWindows();
    auto file = std::make_unique<CResFile>();
    file->SetResolveAlias(false);
    file->Specify(spec);
    StCurrentResFile keep;
    file->Open(kReadPermission);
    try {
        CKavorSaver reader(file.get(), true);
        reader.SetDocument(this);
        ReadDisc(file, reader);
    } catch (...) {
        if (file) file->DoClose(false);
        throw;
    }
}

void CRiduDORURDoc::ReadDisc(std::unique_ptr<CResFile>& file, CKavorSaver& reader) {
    const tDiscConfig& record = reader.GetDiscRecord();
    short discType = record.discType;
    if (!UDisc::DiscTypeSupported(discType)) {
        SysBeep(kUnsupportedDocumentBeep);
        return;
    }
    SwitchToType(discType);
    if (record.discSubtype) SetDiscSubtype(record.discSubtype);
    if (fFile && fFile->GetFSSpec() == file->GetFSSpec()) {
        file.reset();
        if (GetChanged()) DoCommand(kRevertCommand);
        return;
    }
    SaveDisc();
    DeletePanes();
    try {
        fDisc->DisposeTracks();
        fDisc->DisposeTocList();
        fDisc->Open(reader);
        ShowDiscAgain();
    } catch (const LException& e) {
        ShowDiscAgain();
        ReportUnreadable(e, file->GetName());
        file.reset();
        RefreshContentsPane(true, true);
        AdjustWindowTitle();
        Fail(kSilentErr);
    }
    file->DoClose(false);
    fFile = file.release();
    fFiles[size_t(fDiscType)] = static_cast<CResFile*>(fFile);
    fChanged = false;
    RefreshContentsPane(true, true);
    AdjustWindowTitle();
    UpdateWindowProxy();
}

// A document the disc cannot read says so by name; other failures are shown
// as they are, the silent ones not at all.
void CRiduDORURDoc::ReportUnreadable(const LException& e, const TCFString& name) {
    if (e.GetErrorCode() == paramErr) {
        SysBeep(kUnsupportedDocumentBeep);
        UMessenger::ParamText(TCFString(), name, TCFString(), TCFString());
        UMessenger::PostMessage(kFileMessages, kUnreadableDocumentItem);
        return;
    }
    ErrorAlert(e);
}

// The panes hold on to the disc's contents, so they go before the contents
// do.
void CRiduDORURDoc::DeletePanes() {
    if (fContentPane) {
        CZ5ContentPane* pane = fContentPane;
        fContentPane = nullptr;
        delete pane;
    }
    if (fDiscPane) {
        CDiscPane* pane = fDiscPane;
        fDiscPane = nullptr;
        pane->Hide();
        delete pane;
    }
}

// Makes the current disc's type current once more, which builds its panes
// anew.
void CRiduDORURDoc::ShowDiscAgain() {
    short discType = fDiscType;
    DeletePanes();
    SetDiscType(discType);
    AdjustWindowTitle();
}

// Before another disc takes the place of this one, its changes are saved
// when the user wants them.
void CRiduDORURDoc::SaveDisc() {
    if (fDisc && fDisc->GetNumTracks() > 0 && GetChanged() && !ConfirmClose(false)) Fail(kSilentErr);
    fChanged = false;
    ForgetFile();
    AdjustWindowTitle();
}

// --- Saving

// The disc is written into a temporary file that takes the document's place
// only once complete, so a save that fails leaves the saved document as it
// was; a document file made for this save goes again.
bool CRiduDORURDoc::DoSave() {
    if (!fFile) return DoSaveFileAs();
    if (!fDisc) Fail(paramErr);
    auto* file = static_cast<CResFile*>(fFile);
    TFSSpec spec = file->GetFSSpec();
    file->DoClose(false);
    bool created = !spec.Exists();
    StCurrentResFile keep;
    try {
        PrepareDocumentFile(*file, created);
        AdjustWindowTitle();
        UpdateAllWindows();
        StartBusyCursor();
        CKavorSaver saver(spec);
        saver.SetDocument(this);
        fDisc->Save(saver);
        saver.ExchangeFiles();
    } catch (const LException& e) {
        file->DoClose(false);
        if (created) {
            try {
                file->ThrowOut();
            } catch (...) {
            }
            ForgetFile();
            AdjustWindowTitle();
        }
        ErrorAlert(e);
        if (!CAppleEvent::currentEvent) Fail(kSilentErr);
        throw;
    }
    fChanged = false;
    UpdateWindowProxy();
    return true;
}

// A new document file is made with the program's signature; an existing
// document is opened for writing once, so that a locked one fails before
// anything is written.
void CRiduDORURDoc::PrepareDocumentFile(CResFile& file, bool created) {
    try {
        if (created) file.CreateNew(CKavorSaver::kCreator, CKavorSaver::kDocumentType);
        if (!created && !file.HasResFork()) return;
        file.Open(kReadWritePermission);
        file.DoClose(true);
    } catch (const LException& e) {
        if (e.GetErrorCode() == errFSNameTooLong) UFSSpec::FailSaving(errFSNameTooLong, file.GetFSSpec());
        throw;
    }
}

// The file chosen is not touched before the save: the exchange replaces it
// only when the new document is complete.
bool CRiduDORURDoc::DoSaveAs(const TFSSpec& spec) {
    ForgetFile();
    auto* file = new CResFile;
    file->SetResolveAlias(false);
    file->Specify(spec);
    fFile = file;
    if (fDiscType >= 1 && fDiscType <= kHighestDiscType) fFiles[size_t(fDiscType)] = file;
    return DoSave();
}

void CRiduDORURDoc::DoRevert() {
    if (!fFile) return;
    TFSSpec spec = fFile->GetFSSpec();
    RefreshContentsPane(false, true);
    DoCommand(kClearCommand);
    OpenDisc(spec);
}

// --- Clearing

// The tracks go, the disc stays with its settings.
void CRiduDORURDoc::DoClear() {
    if (!fDisc) return;
    DeletePanes();
    fDisc->DisposeTracks();
    ShowDiscAgain();
    ForgetFile();
    AdjustWindowTitle();
}

// A new disc of the current type, with the settings a new disc has.
void CRiduDORURDoc::DoClearDisc() {
    if (!fDisc) return;
    DeletePanes();
    CDisc* old = fDisc;
    fDisc = nullptr;
    fDiscs[size_t(fDiscType)] = nullptr;
    delete old;
    SetDiscType(fDiscType);
    AdjustWindowTitle();
}

void CRiduDORURDoc::ForgetOtherDiscs() {
    for (short discType = 1; discType <= kHighestDiscType; ++discType) {
        if (discType == fDiscType) continue;
        CDisc*& disc = fDiscs[size_t(discType)];
        CResFile*& file = fFiles[size_t(discType)];
        if (file && file != fFile) delete file;
        file = nullptr;
        delete disc;
        disc = nullptr;
    }
}

void CRiduDORURDoc::RemoveAudioTracks() {
    if (fDisc) fDisc->DisposeAudioTracks();
}

// The disc's data is chosen again; when the drive it reads from holds a
// disc whose first session has audio, those tracks come along digitally.
void CRiduDORURDoc::SelectDataTracks() {
    if (!fDisc) return;
    FailOSErr(fDisc->ChooseData(nullptr, nullptr));
    RefreshContentsPane(false, true);
    CheckForDigitalAudioTracks();
}

void CRiduDORURDoc::CheckForDigitalAudioTracks() {
    if (!fDisc) return;
    TDriver drive = UDisc::GetDriver(fDisc);
    CTOC* toc = UCDDriverPool::TOCFromDriver(drive);
    if (!toc || toc->NumSessions() < 1 || toc->NumAudioTracksInSession(1) == 0) return;
    fDisc->DisposeAudioTracks();
    SwitchToType(kAudioDiscType);
    const unsigned long discID = toc->GetDiscID();
    for (short track = toc->FirstTrackNumInSession(1); track <= toc->LastTrackNumInSession(1); ++track) {
        if (!toc->IsAudioTrack(track)) continue;
        UDisc::AddDigitalAudioTrack(fDisc, discID, track, kAppendTrack);
        RefreshContentsPane(true, true);
        if (gDesktop) gDesktop->UpdateWindows();
    }
}

// Audio tracks arrive through the audio disc's own commands.
void CRiduDORURDoc::AddAudioTracks() {}
