#include "src/contents/iso/CDataISO9660.h"

#include "base/MacErrors.h"
#include "files/aliases/Aliases.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/builders/saving/CKavorISOSaver.h"
#include "src/builders/sessions/tISOScannerInfo.h"
#include "src/builders/sessions/tSessionDescription.h"
#include "src/contents/iso/MultiSessionDLOG.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UResource.h"
#include "src/foundation/messages/DialogPlacement.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/images/readers/CCDReader.h"
#include "src/recording/CRecorder.h"
#include "src/recording/CRecorderTOC.h"
#include "src/ui/sessions/CVerifier.h"
#include "src/ui/volumedialogs/CISODLOG.h"
#include "src/ui/sessions/StSessionNote.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The silent failure: the user chose not to write, or was told why not.
constexpr SInt32 kWriteStopped = 1;
constexpr short kNextWritableAddressMode = 2;
constexpr short kGoOnItem = 1, kStopItem = 3;
constexpr short kDepthAlertCancel = 2, kSectorSizeAlertCancel = 3;
constexpr short kOneFileItem = 15, kFilesItem = 16, kSeparatorItem = 14, kOneDirectoryItem = 17,
                kDirectoriesItem = 18, kSharedItem = 21;
constexpr short kDataSectorSize = 2048, kXASectorSize = 2056;
constexpr long kDescriptorBlock = 16;
constexpr size_t kVolumeIdOffset = 40, kVolumeIdLength = 32;
constexpr unsigned char kMaxSessionName = 31;
constexpr OSType kConfigurationResource = 'ICNF';
// The key that, with Option, keeps an imported session in the tree after a
// write.
constexpr short kKeepSessionKey = 6;

} // namespace

CDataISO9660::CDataISO9660(unsigned char noDefaults) : fBuilder(new CISOBuilder) {
    fBuilder->SetNaming(CISOBuilder::kNamingRelaxed);
    if (!noDefaults && gPrefs) {
        tISOBuilderConfiguration defaults{};
        gPrefs->GetISODefaults(defaults);
        // Settings without their signature were never stored: the builder
        // keeps its own.
        fBuilder->SetConfiguration(defaults, false);
    }
    Recalc();
    fNeedsHardDiskCache = true;
    fAppended = false;
}

CDataISO9660::~CDataISO9660() {
    delete fBuilder;
}

// ---- the tree

OSErr CDataISO9660::UseFSSpec(const TFSSpec* item, void* parent) {
    if (!item) {
        DoSelectDLOG();
        return noErr;
    }
    StSpinCursor busy;
    if (!fBuilder->GetRoot()) {
        if (item->GetVolume() == kNewVolumeVRefNum) {
            AddNamedRoot(kVolumeNameStrings, kUntitledVolumeItem);
            return noErr;
        }
        PrepareRootFor(*item);
    }
    UInt32 folder = parent ? *static_cast<const UInt32*>(parent) : 0;
    // Items an alias could not reach are not this content's concern: the
    // tree holds what could be added.
    TFSSpecList unresolved;
    if (OSErr err = fBuilder->AddHFSNode(folder, *item, nullptr, true, &unresolved, nullptr))
        LException::Throw(err);
    // With Mac names the items keep their own order; otherwise every folder
    // is sorted by the names the disc will show.
    fBuilder->UpdateNames(0, fBuilder->GetNaming() != CISOBuilder::kNamingMac);
    Recalc();
    SetChanged();
    return noErr;
}

// A folder added first becomes the volume itself; anything else, or a folder
// added with Control held, goes inside a new, untitled volume. A folder
// reached through an alias counts as one only while aliases are followed,
// and a package is a document to the user, not a folder.
void CDataISO9660::PrepareRootFor(const TFSSpec& item) {
    FSRef ref;
    if (!item.GetFSRef(ref)) LException::Throw(fnfErr);
    Boolean isFolder = false, wasAliased = false;
    if (OSErr err = FSResolveAliasFile(&ref, true, &isFolder, &wasAliased)) LException::Throw(err);
    bool folder =
        isFolder && !(wasAliased && fBuilder->GetResolveAliasOption() == 0) && !TFSSpec(ref).IsBundle();
    if (!folder || UEvents::ControlKeyIsDown()) AddNamedRoot(kVolumeNameStrings, kUntitledVolumeItem);
}

void CDataISO9660::AddNamedRoot(short listID, short item) {
    if (OSErr err = fBuilder->AddDirectory(0, TCFString(listID, item), nullptr, nullptr))
        LException::Throw(err);
}

Boolean CDataISO9660::RequiresFSSpec(const TFSSpec& file) {
    return fBuilder->FindFSSpec(file.GetFSSpec(), nullptr);
}

void CDataISO9660::Recalc() {
    fBuilder->GetApproximateNumSectors(&fTreeInfo);
}

bool CDataISO9660::DoSelectDLOG() {
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    UInt32 writeCount = fBuilder->GetWriteCount();
    bool confirmed = false;
    {
        auto dialog = std::make_unique<CISODLOG>();
        // The window the dialog covered comes back whether the dialog ends
        // or fails.
        struct StShowAgain {
            CWindow* window;
            ~StShowAgain() {
                if (window) window->Show();
            }
        } showAgain{front};
        dialog->IISODLOG(gApplication, fBuilder);
        confirmed = dialog->DoISODLOG(front);
    }
    Recalc();
    if (fBuilder->GetWriteCount() != writeCount) SetChanged();
    if (gDesktop) gDesktop->UpdateWindows();
    UISOBuilder::ReportBadJolietNames(*fBuilder);
    return confirmed;
}

Boolean CDataISO9660::GetResolveAliases() {
    return fBuilder->GetResolveAliasOption() != 0;
}

// The ISO builder's "on" is 2: aliases are followed into folders too.
void CDataISO9660::SetResolveAliases(unsigned char on) {
    fBuilder->SetResolveAliasOption(on ? 2 : 0);
}

void CDataISO9660::SetMacVRefNum(short vRefNum) {
    if (fBuilder->GetMacRefNum() == vRefNum) return;
    fBuilder->SetMacRefNum(vRefNum);
    Recalc();
    SetChanged();
}

// ---- sizes and description

long CDataISO9660::GetNumSectors() {
    return fBuilder->GetNumSectors();
}

short CDataISO9660::GetSectorSize() {
    return fBuilder->GetSectorSize();
}

// The size counts 2048 bytes a sector whatever the sectors carry besides:
// it is what a reader of the volume gets.
void CDataISO9660::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    if (!fBuilder || !fBuilder->GetRoot()) return;
    name = fBuilder->GetVolumeName();
    size = BytesToSmartMBString(Int64(kDataSectorSize) * Int64(GetNumSectors()), true);
    if (fTreeInfo.commonDataSectors > 0) {
        TCFString shared =
            BytesToSmartMBString(Int64(kDataSectorSize) * Int64(fTreeInfo.commonDataSectors), true);
        size += TCFString(kDescriptionStrings, kSharedItem).PlugParams(TCFString(), shared);
    }
    if (!details) return;
    const TCFString blank(" ");
    TCFString text =
        TCFString(kDescriptionStrings, fTreeInfo.files == 1 ? kOneFileItem : kFilesItem) + blank +
        TCFString(kDescriptionStrings, kSeparatorItem) + blank +
        TCFString(kDescriptionStrings, fTreeInfo.directories == 1 ? kOneDirectoryItem : kDirectoriesItem);
    *details = text.PlugParams(TCFString::Int(fTreeInfo.files), TCFString::Int(fTreeInfo.directories));
}

// ---- checks before a write

// Strict ISO 9660 names stop at eight levels of folders.
void CDataISO9660::CheckHierarchy() {
    if (fTreeInfo.deepestLevel <= kMaxStrictDepth || fBuilder->GetNaming() != CISOBuilder::kNamingISO) return;
    if (UMessenger::PresentAlert(kDepthAlert, kDepthAlertCancel) != kGoOnItem)
        LException::Throw(kWriteStopped);
}

// Some drives read the following session of a disc only when its sectors
// carry a subheader: on a disc that already holds data the user may choose
// 2056-byte sectors.
void CDataISO9660::CheckCDR() {
    if (fBuilder->GetMacRefNum() != 0 || GetSectorSize() != kDataSectorSize) return;
    if (!gRecorder || gRecorder->IsNewDisc()) return;
    TCFString name, size;
    GetDescription(name, size, nullptr);
    UMessenger::ParamText(TCFString(), name, TCFString(), TCFString());
    short answer = UMessenger::PresentAlert(kSectorSizeAlert, kSectorSizeAlertCancel);
    if (answer == kStopItem) LException::Throw(kWriteStopped);
    if (answer != kGoOnItem) return;
    if (OSErr err = fBuilder->SetSectorSize(kXASectorSize)) LException::Throw(err);
    Recalc();
    SetChanged();
}

// ---- writing

void CDataISO9660::PrepareToWrite(CProgressIndicator*) {
    CheckHierarchy();
    CheckCDR();
    if (!CVerifier::VerifyISOBuilder(fBuilder) || fBuilder->CheckWasStopped()) LException::Throw(kWriteStopped);
    if (gDesktop) gDesktop->UpdateWindows();
    StSpinCursor busy;
    long address = 0;
    if (!gRecorder || gRecorder->GetNextWritableAddress(&address, kNextWritableAddressMode) != 0)
        LException::Throw(kWriteStopped);
    PrepareSession(address);
    LayOut();
}

void CDataISO9660::PrepareSession(long start) {
    if (gRecorder && !gRecorder->IsDriveless() && fBuilder->ReferencesExistingSession()) CheckExpectedDisc();
    if (start != 0 && !fBuilder->ReferencesExistingSession() && !fBuilder->GetIgnoreExistingSessions())
        AppendSession();
    fBuilder->SetSessionStart(start);
}

// A tree built on an earlier session points into that session's blocks: any
// other disc would get a volume of broken files.
void CDataISO9660::CheckExpectedDisc() {
    if (!gRecorder->IsNewDisc()) {
        CCDReader reader(false, kDataSectorSize);
        if (fBuilder->IsCorrectDisc(reader)) return;
    }
    tSessionDescription expected;
    fBuilder->GetSessionDescription(expected);
    UMessenger::ParamText(TCFString(), TCFString(expected.name), TCFString(), TCFString());
    UMessenger::PostMessage(kMessages, kWrongDiscItem);
    gRecorder->Eject();
    LException::Throw(kWriteStopped);
}

void CDataISO9660::AppendSession() {
    CRecorderTOC* toc = nullptr;
    if (gRecorder->GetTOC(toc) != 0 || !toc) LException::Throw(kWriteStopped);
    short last = toc->NumSessions();
    if (last < 1 || !toc->IsDataSession(last)) return;
    long start = toc->GetSessionStart(last);
    CCDReader reader(false, kDataSectorSize);
    unsigned char name[kMaxSessionName + 1] = {};
    if (!GetLastSessionName(reader, start, name)) return;
    if (!RunMultiSessionDLOG(name, fMultiSessionChoice)) LException::Throw(kWriteStopped);
    if (fMultiSessionChoice == kNewSession) return;

    if (gDesktop) gDesktop->UpdateWindows();
    fAppended = true;
    StSpinCursor busy;
    StSessionNote note(kNoteDialog);
    tISOScannerInfo scanner;
    scanner.start = UInt32(start);
    scanner.sessionNumber = last;
    scanner.flags = tISOScannerInfo::kEarlierSession;
    if (fMultiSessionChoice == kContinueShared) scanner.flags |= tISOScannerInfo::kMergeOnly;
    fBuilder->AppendTo(reader, scanner, 0, false);
}

bool CDataISO9660::GetLastSessionName(CCDReader& reader, long start, unsigned char* name) {
    char block[kDataSectorSize];
    reader.ReadBlock(start + kDescriptorBlock, block);
    if (std::memcmp(block + 1, "CD001", 5) != 0) return false;
    size_t length = kVolumeIdLength;
    while (length > 0 &&
           (block[kVolumeIdOffset + length - 1] == ' ' || block[kVolumeIdOffset + length - 1] == 0))
        --length;
    length = std::min(length, size_t(kMaxSessionName));
    name[0] = UInt8(length);
    std::memcpy(name + 1, block + kVolumeIdOffset, length);
    return true;
}

void CDataISO9660::LayOut() {
    fBuilder->CreateLayout();
    fBuilder->PrepareToBuild();
}

// A further copy is laid out for the disc now in the recorder; a volume that
// starts at 0 onto another blank disc stays as it is.
OSErr CDataISO9660::PrepareToWriteAgain(CProgressIndicator*) {
    long start = CRecorder::GetSessionStart();
    if (start == 0 && fBuilder->GetSessionStart() == 0) return false;
    PrepareSession(start);
    LayOut();
    return true;
}

void CDataISO9660::PrepareToCheckSpeed(CProgressIndicator*) {
    CheckHierarchy();
    LayOut();
}

// The imported session was only borrowed for the write; a developer holding
// Option and the key of code 6 keeps it to look at the tree that was written.
void CDataISO9660::DoneWriting() {
    SetBarcode(nullptr);
    if (!fAppended) return;
    if (UEvents::KeyIsDown(kKeepSessionKey) && UEvents::OptionKeyIsDown()) return;
    fBuilder->RemoveOldSession();
    Recalc();
    fAppended = false;
}

void CDataISO9660::SetBarcode(const unsigned char* barcode) {
    UInt8* field = fBuilder->GetPVD() + kBarcodeOffset;
    if (barcode && barcode[0] == kBarcodeLength)
        std::memcpy(field, barcode + 1, kBarcodeLength);
    else
        std::memset(field, 0, kBarcodeLength);
}

// The first chunk of a pass takes the disc's barcode into the volume and
// starts a build; every chunk then travels through the build queue, where
// the builder fills them in the order they come.
void CDataISO9660::ReadChunk(CChunk* chunk) {
    CBuildThread* thread = nullptr;
    if (chunk->FirstSector() == 0) {
        unsigned char barcode[kBarcodeLength + 1] = {};
        if (gRecorder) gRecorder->GetBarcode(barcode);
        SetBarcode(barcode);
        thread = CreateBuildThread(fBuilder);
    }
    chunk->PushQueue(fBuildQueue);
    chunk->PopQueue();
    if (thread) thread->Resume();
}

void CDataISO9660::CalculateHardDiskCacheSize(long limit, long* bytes, long* items) {
    fBuilder->CalculateHardDiskCacheSize(limit, bytes, items);
}

void CDataISO9660::CacheToHardDisk(long limit, CProgressIndicator* progress) {
    fBuilder->CacheToHardDisk(limit, progress);
}

// ---- the document and image files

Boolean CDataISO9660::Open(CKavorSaver& saver, short track) {
    CKavorISOSaver isoSaver(saver, track);
    RestoreChangedFlag(isoSaver.Open(fBuilder));
    Recalc();
    return true;
}

void CDataISO9660::Save(CKavorSaver& saver, short track) {
    CKavorISOSaver isoSaver(saver, track);
    isoSaver.Save(fBuilder);
    RestoreChangedFlag(0);
}

void CDataISO9660::SaveImageFileConfiguration(const TFSSpec& image) {
    tISOBuilderConfiguration config{};
    fBuilder->GetConfiguration(config, true);
    UResource::SaveAsResource(image, config.bytes, tISOBuilderConfiguration::kBuilderSize,
                              kConfigurationResource, 0, nullptr);
}
