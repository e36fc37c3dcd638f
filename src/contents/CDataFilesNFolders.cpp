#include "src/contents/CDataFilesNFolders.h"

#include "base/MacErrors.h"
#include "files/aliases/Aliases.h"
#include "src/foundation/system/CPreferences.h"
#include "src/builders/hfs/CHFSBuilder.h"
#include "src/builders/saving/CKavorISOSaver.h"
#include "src/builders/udf/CUDFBuilder.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/disc/writing/CBuildThread.h"
#include "src/disc/chunks/CChunk.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CWindow.h"
#include "src/images/readers/CCDReader.h"
#include "src/recording/CRecorder.h"
#include "src/recording/CRecorderTOC.h"
#include "src/ui/sessions/CVerifier.h"
#include "src/ui/volumedialogs/CHFSDLOG.h"

#include <memory>

namespace {

constexpr short kUDFTargetFileSystem = 2;
constexpr short kNextWritableAddressMode = 1;
// The silent failure: the user chose not to write.
constexpr SInt32 kWriteStopped = 1;
constexpr short kDataSectorSize = 2048;
constexpr const char* kHidesEarlierSessionText =
    "This disc already holds a session whose files the new session would hide: a disc with a Mac (HFS) side "
    "cannot refer to the files of an earlier session, so make an iso9660 disc to add a session that keeps them.";
constexpr short kOneFileItem = 15, kFilesItem = 16, kSeparatorItem = 14, kOneFolderItem = 19, kFoldersItem = 20;

const TCFString kVideoTSName("VIDEO_TS");

} // namespace

CDataFilesNFolders::CDataFilesNFolders(short kind) { TakeBuilder(MakeBuilder(kind)); }

CDataFilesNFolders::CDataFilesNFolders(CISOBuilder* builder) { TakeBuilder(builder); }

CDataFilesNFolders::~CDataFilesNFolders() { delete fBuilder; }

CISOBuilder* CDataFilesNFolders::MakeBuilder(short kind) {
    if (kind == kUDF) return new CUDFBuilder;
    auto* builder = new CHFSBuilder;
    if (kind == kMP3) {
        builder->SetIsMP3Disc(true);
        builder->SetUseAppleExtensions(false);
    } else if (gPrefs) {
        builder->SetFileSystemType(gPrefs->GetDefaultFileSystemType());
    }
    return builder;
}

void CDataFilesNFolders::TakeBuilder(CISOBuilder* builder) {
    if (!builder) LException::Throw(paramErr);
    fBuilder = builder;
    Recalc();
    TakeWriteCount();
    fNeedsHardDiskCache = true;
}

void CDataFilesNFolders::TakeWriteCount() { fSavedWriteCount = fBuilder->GetWriteCount(); }

// ---- the tree

OSErr CDataFilesNFolders::UseFSSpec(const TFSSpec* item, void* parent) {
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
    // Folder 0 is the root, or makes the item the root when there is none.
    UInt32 folder = parent ? *static_cast<const UInt32*>(parent) : 0;
    if (OSErr err = fBuilder->AddHFSNode(folder, *item, nullptr, true, nullptr, nullptr)) LException::Throw(err);
    fBuilder->UpdateNames(0, false);
    Recalc();
    SetChanged();
    return noErr;
}

// A folder added first becomes the volume itself; anything else, or a folder
// added with Control held, goes inside a new, untitled volume. A folder
// reached through an alias counts as one only while aliases are followed,
// and a package is a document to the user, not a folder.
void CDataFilesNFolders::PrepareRootFor(const TFSSpec& item) {
    FSRef ref;
    if (!item.GetFSRef(ref)) LException::Throw(fnfErr);
    Boolean isFolder = false, wasAliased = false;
    if (OSErr err = FSResolveAliasFile(&ref, true, &isFolder, &wasAliased)) LException::Throw(err);
    bool folder = isFolder && !(wasAliased && fBuilder->GetResolveAliasOption() == 0) && !TFSSpec(ref).IsBundle();
    if (!folder || UEvents::ControlKeyIsDown()) {
        AddNamedRoot(kVolumeNameStrings, kUntitledVolumeItem);
        return;
    }
    // A DVD-Video folder must lie inside the volume, not be it.
    if (fBuilder->GetTargetFileSystem() == kUDFTargetFileSystem && item.GetName() == kVideoTSName)
        AddNamedRoot(kEditorStrings, kUDFVolumeItem);
}

void CDataFilesNFolders::AddNamedRoot(short listID, short item) {
    if (OSErr err = fBuilder->AddDirectory(0, TCFString(listID, item), nullptr, nullptr)) LException::Throw(err);
}

Boolean CDataFilesNFolders::RequiresFSSpec(const TFSSpec& file) {
    return fBuilder->FindFSSpec(file.GetFSSpec(), nullptr);
}

void CDataFilesNFolders::Recalc() { fBuilder->GetApproximateNumSectors(&fTreeInfo); }

bool CDataFilesNFolders::DoSelectDLOG() {
    CWindow* front = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    UInt32 writeCount = fBuilder->GetWriteCount();
    bool confirmed = false;
    {
        auto dialog = std::make_unique<CHFSDLOG>();
        // The window the dialog covered comes back whether the dialog ends
        // or fails.
        struct StShowAgain {
            CWindow* window;
            ~StShowAgain() {
                if (window) window->Show();
            }
        } showAgain{front};
        dialog->IHFSDLOG(gApplication, fBuilder);
        confirmed = dialog->DoHFSDLOG(front);
    }
    if (fBuilder->GetWriteCount() != writeCount) SetChanged();
    Recalc();
    return confirmed;
}

Boolean CDataFilesNFolders::GetResolveAliases() { return fBuilder->GetResolveAliasOption() != 0; }

void CDataFilesNFolders::SetResolveAliases(unsigned char on) { fBuilder->SetResolveAliasOption(on != 0); }

Boolean CDataFilesNFolders::IsHybrid() {
    short type = fBuilder->GetFileSystemType();
    return type == CHFSBuilder::kHFSHybrid || type == CHFSBuilder::kHFSPlusHybrid;
}

void CDataFilesNFolders::SetIsHybrid(bool hybrid) {
    if (auto* macBuilder = dynamic_cast<CHFSBuilder*>(fBuilder)) macBuilder->SetIsHybrid(hybrid);
}

// ---- sizes and description

long CDataFilesNFolders::GetNumSectors() { return fBuilder->GetNumSectors(); }

short CDataFilesNFolders::GetSectorSize() { return fBuilder->GetSectorSize(); }

// "3 files, 1 folder": the counts of the tree as last summed up.
void CDataFilesNFolders::GetDescription(TCFString& name, TCFString& size, TCFString* details) {
    name = TCFString();
    size = TCFString();
    if (details) *details = TCFString();
    if (!fBuilder || !fBuilder->GetRoot()) return;
    name = fBuilder->GetVolumeName();
    size = BytesToSmartMBString(Int64(GetSectorSize()) * Int64(GetNumSectors()), true);
    if (!details) return;
    const TCFString blank(" ");
    TCFString text = TCFString(kDescriptionStrings, fTreeInfo.files == 1 ? kOneFileItem : kFilesItem) + blank +
                     TCFString(kDescriptionStrings, kSeparatorItem) + blank +
                     TCFString(kDescriptionStrings, fTreeInfo.directories == 1 ? kOneFolderItem : kFoldersItem);
    *details = text.PlugParams(TCFString::Int(fTreeInfo.files), TCFString::Int(fTreeInfo.directories));
}

// ---- writing

// A source gone since it was added would stop the write half-way, so the
// tree is checked first: the user lets such items go or stops the write
// here. The volume is then laid out for the session the recorder will
// write next; a recorder that cannot tell leaves the start the builder had.
void CDataFilesNFolders::PrepareToWrite(CProgressIndicator*) {
    // A check stopped half-way (a cancel, the program's end) stops the write:
    // the files it did not reach may be gone.
    if (!CVerifier::VerifyISOBuilder(fBuilder) || fBuilder->CheckWasStopped()) throw LException(kWriteStopped);
    if (gDesktop) gDesktop->UpdateWindows();
    StSpinCursor busy;
    long address = 0;
    if (gRecorder && gRecorder->GetNextWritableAddress(&address, kNextWritableAddressMode) == 0) {
        RefuseToHideEarlierSession(address);
        fBuilder->SetSessionStart(address);
    }
    LayOutAgain();
}

// Readers show a disc's last session. A Mac volume places its files in
// allocation blocks from its own start, so a new session could not show the
// files of the volume before it: they would vanish from view. A disc whose
// last session is audio, or holds no volume, loses nothing.
void CDataFilesNFolders::RefuseToHideEarlierSession(long start) {
    if (start == 0 || !dynamic_cast<CHFSBuilder*>(fBuilder) || !gRecorder) return;
    CRecorderTOC* toc = nullptr;
    if (gRecorder->GetTOC(toc) != 0 || !toc) return;
    const short last = toc->NumSessions();
    if (last < 1 || !toc->IsDataSession(last)) return;
    CCDReader reader(false, kDataSectorSize);
    unsigned char name[32] = {}; // a counted name of at most 31 characters
    if (!CDataISO9660::GetLastSessionName(reader, toc->GetSessionStart(last), name)) return;
    LException::Throw(paramErr, TCFString(kHidesEarlierSessionText));
}

// A further copy needs a new layout only when its disc starts the session
// somewhere else than the one the volume was laid out for.
OSErr CDataFilesNFolders::PrepareToWriteAgain(CProgressIndicator*) {
    long start = CRecorder::GetSessionStart();
    long current = fBuilder->GetSessionStart();
    if (start == current) return false;
    RefuseToHideEarlierSession(start);
    fBuilder->SetSessionStart(start);
    LayOutAgain();
    return true;
}

void CDataFilesNFolders::PrepareToCheckSpeed(CProgressIndicator*) { LayOutAgain(); }

void CDataFilesNFolders::LayOutAgain() {
    fBuilder->CreateLayout();
    fBuilder->PrepareToBuild();
}

void CDataFilesNFolders::DoneWriting() { fBuilder->DoneBuilding(); }

// The first chunk of a pass starts a build; every chunk then travels through
// the build queue, where the builder fills them in the order they come.
void CDataFilesNFolders::ReadChunk(CChunk* chunk) {
    CBuildThread* thread = nullptr;
    if (chunk->FirstSector() == 0) thread = CreateBuildThread(fBuilder);
    chunk->PushQueue(fBuildQueue);
    chunk->PopQueue();
    if (thread) thread->Resume();
}

void CDataFilesNFolders::CalculateHardDiskCacheSize(long limit, long* bytes, long* items) {
    fBuilder->CalculateHardDiskCacheSize(limit, bytes, items);
}

void CDataFilesNFolders::CacheToHardDisk(long limit, CProgressIndicator* progress) {
    fBuilder->CacheToHardDisk(limit, progress);
}

// ---- the document

Boolean CDataFilesNFolders::Open(CKavorSaver& saver, short track) {
    CKavorISOSaver isoSaver(saver, track);
    RestoreChangedFlag(isoSaver.Open(fBuilder));
    Recalc();
    fBuilder->SetResolveAliasOption(0);
    TakeWriteCount();
    return true;
}

void CDataFilesNFolders::Save(CKavorSaver& saver, short track) {
    CKavorISOSaver isoSaver(saver, track);
    isoSaver.Save(fBuilder);
    RestoreChangedFlag(0);
    TakeWriteCount();
}

Boolean CDataFilesNFolders::WasChanged() {
    if (CTrackData::WasChanged()) return true;
    bool changed = fBuilder->GetWriteCount() != fSavedWriteCount;
    RestoreChangedFlag(changed);
    return changed;
}
