/*
 * Shows the facts about the disc in the recorder, reading the quick ones before the window runs
 * and the slow ones in a worker. PreflightDialog reads status, erasability and table of contents;
 * GatherInfoInThread adds volumes, CD text and track records, and WatchDisc repeats the reading
 * when the disc changes. Both sides share the members under fLock: the worker sets bits in
 * fChangeFlags, and ApplyChanges turns them into window updates. StopGathering must have ended the
 * worker before the drive is blanked or copied from and before the object is destroyed;
 * GatherDiscInfo starts it again.
 */
#include "src/ui/discinfo/CDiscInfoDLOG.h"

#include "base/MacErrors.h"
#include "carbon/events/Events.h"
#include "src/disc/images/UFileSystemDetector.h"
#include "src/disc/writing/CBlankDiscThread.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CWindow.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/threads/LXThread.h"
#include "src/ui/discinfo/CDiscInfoDLOGThread.h"
#include "src/images/readers/CCDReader.h"
#include "src/recording/CRecorder.h"
#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/devices/StAcquireDevice.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/ui/discinfo/CDiscInfoDialog.h"
#include "src/ui/discinfo/DiscInfoTexts.h"
#include "src/ui/progress/CProgressDLOG.h"
#include "src/ui/recordersettings/UDiscInfo.h"
#include "src/video/vcd/UMPEGExtractor.h"

#include <optional>

#include <cstring>
#include <new>

using namespace UDiscInfoRecords;

namespace {

constexpr OSStatus kSilent = 1;
constexpr long kEndOK = 100;
constexpr short kUnitStrings = 215;
enum : short {
    kUnitErrorItem = 1, kNoDiscItem = 2, kNotReadyItem = 3, kUntitledCDROMItem = 5, kUntitledXAItem = 6,
    kUntitledCDIItem = 7, kUntitledAudioItem = 8, kWithAudioItem = 9, kNoTOCItem = 14,
};
constexpr short kInfoStrings = 8109;
enum : short { kUnknownKindItem = 3, kTrackWordItem = 6, kNoFreeSpaceItem = 17 };
constexpr short kDataStrings = 8111;
enum : short { kBlankTitleItem = 1, kReservedItem = 5, kPacketItem = 6, kFixedPacketItem = 7, kMPEGItem = 9 };
constexpr short kDocumentStrings = 8101;
enum : short { kAudioKindItem = 60, kDataKindItem = 61, kDriveBusyItem = 39 };
// The extracted MPEG file's type, and the save dialog's usual options.
constexpr OSType kMPEGFileType = 'MPEG';
// The image kinds the file system detector gives Video CDs.
constexpr unsigned long kVideoCDImage = 'CDIR', kSuperVideoCDImage = 'SvIm';
constexpr unsigned long kSaveFlags = 196;
constexpr short kFileSystemStrings = 8112;
enum : short { kHybridItem = 1, kHFSItem = 2, kHFSPlusItem = 3, kUFSItem = 4, kMSDOSItem = 5, kISOItem = 6, kUDFItem = 7 };
// The size of a raw CD sector, which leaves room above the 2048 the readers are opened with.
constexpr long kBufferBytes = 2352;
constexpr short kBlankingAlert = 529;
// Disc type codes as the drive gives them in its disc information, compared with fDiscType.
constexpr UInt8 kCDI = 0x10, kXA = 0x20;
constexpr short kNoDiscTitleItem = 26;
// How often the worker asks the recorder whether its disc changed, in
// steps short enough for the window's going not to wait long.
constexpr int kWatchSteps = 10, kWatchStepMilliseconds = 50;

// A Pascal name of a file system as text.
TCFString PascalName(const unsigned char* name) {
    return name[0] ? TCFString(name) : TCFString();
}

struct DirectorDeleter {
    void operator()(CDiscInfoDLOG* director) const { delete director; }
};

} // namespace

long CDiscInfoDLOG::RunDiscInfoDialog() {
    // The nothrow form turns a failed allocation into the null tested next, so it leaves as an
    // LException like the other failures here.
    std::unique_ptr<CDiscInfoDLOG, DirectorDeleter> director(new (std::nothrow) CDiscInfoDLOG);
    if (!director) LException::Throw(kNilObjectErr);
    director->IDiscInfoDLOG(gApplication);
    CDiscInfoDialog* dialog = director->GetDiscInfoDialog();
    if (!dialog) LException::Throw(kNilObjectErr);
    dialog->SetWindowPositionPrefsPropertyName(TCFString("disc info position"));
    dialog->SetWindowSizePrefsPropertyName(TCFString("disc info size"));
    dialog->RestoreWindowStateFromPreferences(true);
    // This throws when the recorder has no usable disc. Neither the worker nor the modal loop has
    // started by then, and the smart pointer deletes the director.
    director->PreflightDialog(true);
    director->UpdateTrackList();
    director->GatherDiscInfo();
    return director->DoModalDialog(kEndOK);
}

CDiscInfoDLOG::CDiscInfoDLOG() : fController(std::make_unique<CThreadController>(LXThread::Group::kTaskLevel)) {}

CDiscInfoDLOG::~CDiscInfoDLOG() {
    // The worker reads and writes this object's members, so it must have ended before they are
    // destroyed.
    StopGathering();
}

// Raises the flag the worker polls and waits until the controller counts no more threads. The
// caller must not hold fLock: a worker waiting for the lock could never end, and this loop would
// not either.
void CDiscInfoDLOG::StopGathering() {
    fStop = true;
    while (fController && fController->GetCount() > 0) {
        EventRecord event;
        // EventAvail looks at the event queue without removing anything, so events that arrive
        // during the wait remain for the modal loop.
        EventAvail(everyEvent, &event);
        LXThreadYield();
        LXThreadSleep(1);
    }
    // Lowered only after the last thread has gone; left up, it would make the next worker stop at
    // once.
    fStop = false;
}

bool CDiscInfoDLOG::HasDisc() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return !fNoDisc;
}

void CDiscInfoDLOG::IDiscInfoDLOG(CDirectorOwner* owner) {
    IDialogDirector(owner);
    auto* dialog = new CDiscInfoDialog;
    // Until fWindow holds the dialog it belongs to this function, so a failed nib load deletes it
    // before the error goes on.
    try {
        dialog->INibDialog(TCFString("Kavor"), TCFString("DiscInfo"), this);
    } catch (...) {
        delete dialog;
        throw;
    }
    fWindow = dialog;
    dialog->FindItems(this);
    dialog->BindItems();
    fDisplayFormat = 1;
    fFreeSpaceUnit = 2048;
}

CDiscInfoDialog* CDiscInfoDLOG::GetDiscInfoDialog() const {
    return dynamic_cast<CDiscInfoDialog*>(fWindow);
}

void CDiscInfoDLOG::Changed(UInt32 flags) {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    // Bits are added and not replaced, so changes reported between two calls of ApplyChanges
    // accumulate.
    fChangeFlags |= flags;
}

// --- The quick facts

void CDiscInfoDLOG::PreflightDialog(bool report) {
    // The order matters: GetErasability shows the fErasable that ReadDiscInformation sets, ReadTOC
    // skips a disc whose status it found empty, and UpdateDiscType derives its types from all of
    // these.
    WaitForRecorderToBecomeReady(report);
    ReadDiscInformation(report);
    GetErasability();
    ReadTOC(report);
    UpdateDiscType();
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) {
        short media = gRecorder->GetMediaType();
        dialog->SetFreeSpaceValue(fFreeSpace, 2048, fErasable, fFreeSpaceIfErased, media == 0 || media == 2);
    }
}

void CDiscInfoDLOG::WaitForRecorderToBecomeReady(bool report) {
    if (!gRecorder) LException::Throw(kSilent);
    // The first answer is dropped on purpose. A SCSI unit reports a pending condition, such as a
    // changed medium, once; the second answer then describes the present state.
    gRecorder->TestUnitReady();
    short answer = gRecorder->TestUnitReady();
    if (answer == kUnitBusy && (gRecorder->WaitUntilReady() & 0x8000)) LException::Throw(kSilent);
    if (answer == kUnitReady || answer == kUnitBusy) {
        // A drive that was busy has to answer ready once more after the wait. If it does not, it
        // gets the same message as a unit error.
        if (answer == kUnitReady || gRecorder->TestUnitReady() == kUnitReady) return;
    }
    // The item stays 0 when ReportSenseData returns something other than 0, and nothing is posted
    // then. The silent exception follows in each case, so callers see one kind of failure.
    short item = 0;
    if (answer == kUnitNoMedium)
        item = kNoDiscItem;
    else if (answer == kUnitError || answer == kUnitBusy)
        item = kNotReadyItem;
    else if (gRecorder->ReportSenseData() == 0)
        item = kUnitErrorItem;
    if (report && item) UMessenger::PostMessage(kUnitStrings, item);
    LException::Throw(kSilent);
}

void CDiscInfoDLOG::ReadTOC(bool report) {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    // Emptied first, so that an empty disc, a medium other than CD and a failed read all end with
    // zero tracks, which the code below takes as having no table of contents.
    fTOC = CTOC();
    if (fDiscStatus == tDiscInformationBlock::kDiscEmpty || gRecorder->GetMediaType() != kMediaCD) return;
    auto* drive = dynamic_cast<CMMCDrive*>(gRecorder);
    if (!drive || drive->GetTOC(fTOC) != noErr) {
        fTOC = CTOC();
        if (report) UMessenger::PostMessage(kUnitStrings, kNoTOCItem);
    }
}

void CDiscInfoDLOG::ReadDiscInformation(bool report) {
    auto* drive = dynamic_cast<CMMCDrive*>(gRecorder);
    if (!drive) LException::Throw(kSilent);
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fNoDisc = false;
    tDiscInformationBlock block;
    block.Clear();
    // A failed read throws before any of the disc's values is replaced, though fNoDisc is already
    // false. RereadDisc answers the exception with ForgetDisc, which sets it again.
    if (short status = drive->ReadDiscInformation(block)) LException::Throw(status);
    fDiscStatus = block.DiscStatus();
    fErasable = block.IsErasable();
    fDiscType = block.DiscType();
    fLastTrack = block.LastTrackInLastSession();
    // Only an incomplete disc has a next session to start; its lead-in address comes as minutes,
    // seconds and frames and is kept as a sector number.
    if (fDiscStatus == tDiscInformationBlock::kDiscIncomplete) fNextSessionStart = MSF2Long(block.LeadInStart());
    fFreeSpace = 0;
    short result = noErr;
    if (fDiscStatus == tDiscInformationBlock::kDiscEmpty || fDiscStatus == tDiscInformationBlock::kDiscIncomplete) {
        // Free space is asked for only when the last session is empty, state 0; otherwise it stays
        // 0.
        if (block.LastSessionState() == 0) {
            long free = 0;
            result = gRecorder->GetFreeSpace(&free);
            fFreeSpace = SInt32(free);
        }
    }
    if (result != noErr && fDiscStatus == tDiscInformationBlock::kDiscEmpty && fErasable) {
        fFreeSpace = 0;
        if (report) UMessenger::PostMessage(kInfoStrings, kNoFreeSpaceItem);
    }
}

void CDiscInfoDLOG::GetErasability() {
    CDiscInfoDialog* dialog = GetDiscInfoDialog();
    if (!dialog) return;
    // A recorder that cannot blank has its button hidden; with one that can, the button is shown
    // and told whether this disc is erasable.
    if (gRecorder->CanBlank())
        dialog->ShowEraseButton(fErasable);
    else
        dialog->HideEraseButton();
}

// --- The slow facts

void CDiscInfoDLOG::GatherDiscInfo() {
    {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        // Lowered before the worker starts; done afterwards, it could wipe out the mark of a
        // worker that finished quickly.
        fInfoThreadDone = false;
    }
    CDiscInfoDLOGThread::GatherDiscInfo(*this);
}

void CDiscInfoDLOG::GatherInfoInThread() {
    try {
        if (HasDisc()) GatherSlowFacts();
    } catch (const LException&) {
        // A disc taken out while it was read: what was read stands, and the
        // watch below sees that it went.
        LXThreadResetError();
    }
    // Reached after success and failure alike, so the window is told to refresh in both cases and
    // shows whatever was read.
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fInfoThreadDone = true;
    fChangeFlags = kAllChanged;
    ++fGatherings;
}

void CDiscInfoDLOG::WatchDisc() {
    // The preflight found the disc ready, so a first answer of ready counts as no change and
    // starts no second gathering.
    short last = kUnitReady;
    while (!Stopping()) {
        // Ten steps of 50 milliseconds put about half a second between two questions to the drive,
        // while a stop is noticed after one step.
        for (int step = 0; step < kWatchSteps && !Stopping(); ++step) LXThreadSleep(kWatchStepMilliseconds);
        if (Stopping() || !gRecorder) return;
        const short unit = gRecorder->TestUnitReady();
        // A disc spinning up is waited for.
        if (unit == kUnitBusy) continue;
        // A change is either reported outright or seen as a switch between ready and not ready.
        // After ready, an answer of no medium differs and the disc is forgotten; the next no
        // medium matches the last answer and does nothing.
        const bool changed = unit == kUnitMediumChanged || (unit == kUnitReady) != (last == kUnitReady);
        // A reported change is remembered as ready, so the plain ready that follows it does not
        // cause the disc to be read twice.
        last = unit == kUnitMediumChanged ? short(kUnitReady) : unit;
        if (!changed) continue;
        if (unit == kUnitNoMedium || unit == kUnitError) {
            ForgetDisc();
            continue;
        }
        // When the reread fails it has set fNoDisc; the gathering after it then leaves the drive
        // alone and only marks the changes.
        RereadDisc();
        GatherInfoInThread();
    }
}

void CDiscInfoDLOG::ForgetDisc() {
    // All values are reset under one lock, so the window cannot show a mixture of the old disc and
    // none. The erase button is left to ApplyChanges, which is asked for it through
    // fErasabilityChanged.
    std::lock_guard<std::recursive_mutex> lock(fLock);
    ++fGatherings;
    fNoDisc = true;
    fRecords.clear();
    fCDText.reset();
    fTOC = CTOC();
    fDiscStatus = tDiscInformationBlock::kDiscEmpty;
    fErasable = false;
    fFreeSpace = 0;
    fFreeSpaceIfErased = 0;
    fLastTrack = 0;
    fVideoCDKind = 0;
    fSpeedMap = 0;
    fCatalogueNumber = TCFString();
    fErasabilityChanged = true;
    fChangeFlags = kAllChanged;
}

void CDiscInfoDLOG::RereadDisc() {
    try {
        // Passing false keeps both reads from posting messages out of the worker.
        ReadDiscInformation(false);
        ReadTOC(false);
        std::lock_guard<std::recursive_mutex> lock(fLock);
        fCatalogueNumber = TCFString();
        fSpeedMap = 0;
        fErasabilityChanged = true;
        fChangeFlags = kAllChanged;
    } catch (const LException&) {
        LXThreadResetError();
        ForgetDisc();
    }
}

void CDiscInfoDLOG::GatherSlowFacts() {
    Changed(kTitleChanged | kTypeChanged);
    // The Video CD kind has to be known before the track records are made, since it decides which
    // data tracks count as MPEG. The CD text comes before them too, because audio tracks take
    // their names from it.
    CheckForVCD();
    {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        fRecords.clear();
        fCDText.reset();
    }
    if (fDiscStatus != tDiscInformationBlock::kDiscEmpty) {
        GetTOCAndCDText();
        Changed(kTracksChanged | kTitleChanged);
        ReadMCN();
        MakeTrackInfoForAllTracks();
    }
    Changed(kFreeSpaceChanged | kTracksChanged | kTypeChanged);
    // Speeds are asked for only if the disc can still be written: it is erasable or has free
    // space.
    if (fErasable || fFreeSpace > 0) DoGetSpeeds();
}

// The window reads the kind while the worker finds it: it is set under
// the lock.
void CDiscInfoDLOG::CheckForVCD() {
    short kind = 0;
    if (fDiscStatus != tDiscInformationBlock::kDiscEmpty) {
        try {
            CCDReader reader(true, 2048);
            std::vector<char> buffer(kBufferBytes);
            // The Video CD's kind shows in its ISO 9660 volume's path table.
            unsigned char name[256] = {};
            unsigned long imageKind = 0;
            // Kind 1 stands for a Video CD, 2 for a Super Video CD and 0 for anything else;
            // DeriveDataType and the track records rely on these values.
            if (UFileSystemDetector::FindISOVolume(&reader, buffer.data(), name, imageKind, 0))
                kind = imageKind == kVideoCDImage ? 1 : imageKind == kSuperVideoCDImage ? 2 : 0;
        } catch (const LException&) {
            LXThreadResetError();
            kind = 0;
        }
    }
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fVideoCDKind = kind;
    fChangeFlags |= kTypeChanged;
}

void CDiscInfoDLOG::GetTOCAndCDText() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fTOC.NumTracks() == 0 || !HasAudio(fTOC)) return;
    auto text = std::make_unique<CDTextGroup>(fTOC.NumTracks());
    // The text is kept only after a successful read, so a null fCDText means that the disc has
    // none to show.
    if (gRecorder->ReadCDText(*text) == noErr) fCDText = std::move(text);
}

void CDiscInfoDLOG::ReadMCN() {
    if (fTOC.NumTracks() == 0 || fTOC.NumAudioTracksInSession(1) == 0) return;
    TDriver driver;
    driver.GetDeviceDriver(gRecorder->GetDeviceRef());
    char number[32] = {};
    // A failed read or an empty number leaves fCatalogueNumber as it was.
    if (driver.ReadMCN(number) != noErr || !number[0]) return;
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fCatalogueNumber = TCFString(number);
    fChangeFlags |= kTypeChanged;
}

TCFString CDiscInfoDLOG::GetISRC(short track) {
    TDriver driver;
    driver.GetDeviceDriver(gRecorder->GetDeviceRef());
    char isrc[32] = {};
    // A track without a readable code gets an empty text and no exception, so its record is still
    // made.
    if (driver.ReadISRC(static_cast<unsigned char>(track), isrc) != noErr) return TCFString();
    return TCFString(isrc);
}

void CDiscInfoDLOG::DoGetSpeeds() {
    unsigned char medium = 0;
    // The drive is asked before the lock is taken, so the window does not have to wait for its
    // answer.
    long long map = gRecorder->GetMediaSpeedMap(medium);
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fSpeedMap = map;
    fChangeFlags |= kSpeedsChanged;
}

// --- The track records

void CDiscInfoDLOG::MakeTrackInfoForAllTracks() {
    {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        fRecords.clear();
    }
    short medium = 0;
    {
        // Copied under the lock because UpdateDiscType sets the medium type on the window's side
        // while the worker runs.
        std::lock_guard<std::recursive_mutex> lock(fLock);
        medium = fMediumType;
    }
    const bool withTOC = fTOC.NumTracks() > 0;
    // Without a table of contents the tracks are counted by fLastTrack, and that is done only for
    // an incomplete disc or a DVD medium.
    const bool withoutTOC = !withTOC && fLastTrack > 0 &&
                            (fDiscStatus == tDiscInformationBlock::kDiscIncomplete ||
                             UDiscInfo::IsDVDMediumType(medium));
    if (!withTOC && !withoutTOC) return;
    const long count = withTOC ? fTOC.NumTracks() : fLastTrack;
    for (short track = 1; track <= count; ++track) {
        auto record = std::make_unique<tTrackInfo>();
        if (withTOC)
            MakeTrackInfoFromTOC(track, *record);
        else
            MakeTrackInfoWithoutTOC(track, *record);
        // Only the finished record is added under the lock, so the list can grow track by track in
        // the window while the next one is still being read.
        std::lock_guard<std::recursive_mutex> lock(fLock);
        fRecords.push_back(std::move(record));
        fChangeFlags |= kTracksChanged | kTitleChanged;
    }
}

void CDiscInfoDLOG::MakeTrackInfoFromTOC(short track, tTrackInfo& record) {
    record.trackInformation.Clear();
    record.fileSystems = 0;
    const tTOCTrackEntry& entry = fTOC.Track(track);
    record.session = entry.session;
    record.track = entry.track;
    record.start = entry.start;
    record.length = entry.length;
    record.kind = fTOC.IsDataTrack(track) ? kDataTrack : kAudioTrack;
    // Track 1 of a Video CD carries its file system and stays a data track; the data tracks from 2
    // on hold the video.
    if (record.kind == kDataTrack && track > 1 && fVideoCDKind != 0) record.kind = kMPEGTrack;
    if (entry.adrControl == kSpecialEntry) record.kind = kSpecialEntry;
    record.isrc = GetISRC(track);
    MakeTextForTrackInfo(record);
}

void CDiscInfoDLOG::MakeTrackInfoWithoutTOC(short track, tTrackInfo& record) {
    record.trackInformation.Clear();
    record.fileSystems = 0;
    FetchTrackInformation(track, record);
    // These offsets follow the MMC track information block: the session in byte 3, the start
    // address from byte 8 and the track size from byte 24, both big-endian. After a failed fetch
    // the block is cleared, so the record is still made, with zeros.
    record.session = record.trackInformation.bytes[3];
    record.track = UInt8(track);
    record.kind = kDataTrack;
    record.start = SInt32(ReadBE32(record.trackInformation.bytes + 8));
    record.length = SInt32(ReadBE32(record.trackInformation.bytes + 24));
    MakeTextForTrackInfo(record);
}

bool CDiscInfoDLOG::FetchTrackInformation(short track, tTrackInfo& record) {
    record.trackInformation.Clear();
    auto* drive = dynamic_cast<CMMCDrive*>(gRecorder);
    if (!drive) return false;
    if (drive->ReadTrackInformation(UInt8(track), record.trackInformation) == noErr) return true;
    // Cleared again, so that a read that failed halfway leaves no partial block behind.
    record.trackInformation.Clear();
    return false;
}

// Gives a record its kind text and its name. Audio tracks are named by CD text or else by number,
// MPEG tracks by number, and data tracks by a volume found on them, for which the disc is read.
void CDiscInfoDLOG::MakeTextForTrackInfo(tTrackInfo& record) {
    record.fileSystems = 0;
    switch (record.kind) {
    case kAudioTrack: record.kindText = TCFString(kDocumentStrings, kAudioKindItem); break;
    case kMPEGTrack: record.kindText = TCFString(kDataStrings, kMPEGItem); break;
    case kDataTrack:
        record.kindText = TCFString(kDocumentStrings, kDataKindItem);
        if (record.TrackInformationRead()) {
            // Bit 0x20 of byte 6 marks packet writing, 0x10 fixed packets and 0x80 a reserved
            // track. Packet is tested first: 0x30 gives fixed packet, 0x20 packet, and 0xA0 still
            // packet and not reserved.
            const UInt8 flags = record.trackInformation.bytes[6];
            if (flags & 0x20)
                record.kindText = TCFString(kDataStrings, (flags & 0x10) ? kFixedPacketItem : kPacketItem);
            else if (flags & 0x80)
                record.kindText = TCFString(kDataStrings, kReservedItem);
        }
        break;
    default: record.kindText = TCFString(kInfoStrings, kUnknownKindItem); break;
    }
    const TCFString numbered = TCFString(kInfoStrings, kTrackWordItem) + TCFString::Int(long(record.track));
    if (record.kind == kAudioTrack) {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        if (fCDText) {
            record.cdTextTitle = fCDText->GetTitle(record.track);
            record.cdTextArtist = fCDText->GetArtist(record.track);
            record.name = record.cdTextTitle;
        }
        // Applies both without CD text and when the text has no title for this track.
        if (record.name.IsEmpty()) record.name = numbered;
        return;
    }
    if (record.kind == kMPEGTrack) {
        record.name = numbered;
        return;
    }
    try {
        CCDReader reader(true, 2048);
        std::vector<char> buffer(kBufferBytes);
        unsigned char name[256] = {};
        long partition = 0;
        // Four times the start counts in blocks of 512 bytes, four to a sector of 2048: a track at
        // sector 1000 is searched from block 4000.
        const long base = long(record.start) * 4;
        if (UFileSystemDetector::FindHFSVolume(&reader, buffer.data(), name, partition, base)) {
            record.hfsName = PascalName(name);
            record.fileSystems |= kHFS;
        }
        TCFString plus;
        if (UFileSystemDetector::FindHFSPlusVolume(&reader, buffer.data(), plus, partition, base)) {
            record.hfsPlusName = plus;
            record.fileSystems |= kHFSPlus;
        }
        // The searches share this buffer; without clearing it, a volume that has no name could
        // take over the one found before it.
        std::memset(name, 0, sizeof name);
        if (UFileSystemDetector::FindUFSVolume(&reader, buffer.data(), name, partition, base)) {
            record.ufsName = PascalName(name);
            record.fileSystems |= kUFS;
        }
        std::memset(name, 0, sizeof name);
        if (UFileSystemDetector::FindMSDOSVolume(&reader, buffer.data(), name, partition, base)) {
            record.msdosName = PascalName(name);
            record.fileSystems |= kMSDOS;
        }
        std::memset(name, 0, sizeof name);
        unsigned long imageKind = 0;
        if (UFileSystemDetector::FindISOVolume(&reader, buffer.data(), name, imageKind, base)) {
            record.isoName = PascalName(name);
            record.fileSystems |= kISO9660;
        }
        TCFString udf;
        if (UFileSystemDetector::FindUDFVolume(&reader, buffer.data(), udf)) {
            record.udfName = udf;
            record.fileSystems |= kUDF;
        }
    } catch (const LException&) {
        // What was found so far stands.
    }
    const short fs = record.fileSystems;
    if (IsHybrid(fs)) {
        record.kindText += TCFString(kFileSystemStrings, kHybridItem);
        // A hybrid goes by its HFS Plus name if there is one, then by its HFS name, and by the UDF
        // name if it has neither.
        record.name = (fs & kHFSPlus) ? record.hfsPlusName : (fs & kHFS) ? record.hfsName : record.udfName;
        return;
    }
    struct Found {
        short flag;
        short item;
        const TCFString& name;
    };
    // The sequence is the order of preference, and the first file system found decides both texts.
    // A track with ISO 9660 and UDF that is not a hybrid goes by its ISO name. With none found the
    // name stays as it was and the kind text gets no addition.
    const Found order[] = {{kHFSPlus, kHFSPlusItem, record.hfsPlusName}, {kHFS, kHFSItem, record.hfsName},
                           {kISO9660, kISOItem, record.isoName},       {kMSDOS, kMSDOSItem, record.msdosName},
                           {kUDF, kUDFItem, record.udfName},           {kUFS, kUFSItem, record.ufsName}};
    for (const Found& found : order) {
        if (!(fs & found.flag)) continue;
        record.kindText += TCFString(kFileSystemStrings, found.item);
        record.name = found.name;
        return;
    }
}

long CDiscInfoDLOG::GetNumberOfTracks() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return long(fRecords.size());
}

const CDiscInfoDLOG::tTrackInfo* CDiscInfoDLOG::GetInfoForTrack(long n, bool read) {
    // Tracks count from 1, and any other number gives null. The pointer leads into fRecords, which
    // the worker may clear, so a caller should hold fLock while using it, as DoExtractMPEG does.
    // With read set, track information that is still missing is fetched from the drive now.
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (n < 1 || n > long(fRecords.size())) return nullptr;
    tTrackInfo* record = fRecords[size_t(n - 1)].get();
    if (read && !record->TrackInformationRead()) FetchTrackInformation(short(record->track), *record);
    return record;
}

bool CDiscInfoDLOG::GetInfoForSession(long s, tSessionInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fTOC.NumTracks() > 0 ? GetInfoForSessionWithTOC(s, info) : GetInfoForSessionWithoutTOC(s, info);
}

bool CDiscInfoDLOG::GetInfoForSessionWithTOC(long s, tSessionInfo& info) {
    info = tSessionInfo();
    // Past the last session only an incomplete disc has something to tell, namely its open
    // session. With two sessions recorded, any s from 3 up yields number 3, starting at the next
    // session's address.
    if (s > fTOC.NumSessions()) {
        if (fDiscStatus != tDiscInformationBlock::kDiscIncomplete) return false;
        info.number = UInt8(fTOC.NumSessions() + 1);
        info.open = 1;
        info.start = fNextSessionStart;
        return true;
    }
    if (s <= 0) return false;
    const short first = fTOC.FirstTrackNumInSession(short(s));
    // A session that begins with track 5 and has 3 tracks ends with track 7.
    const short last = short(first + fTOC.NumTracksInSession(short(s)) - 1);
    info.number = UInt8(s);
    info.start = fTOC.TrackStart(first);
    info.dataType = DeriveDataType();
    // Measured from the first track's start to the last one's end, so gaps between tracks count:
    // from 1000 to a last track at 9000 with 500 sectors makes 8500.
    info.length = fTOC.TrackStart(last) + fTOC.TrackSize(last) - info.start;
    // The count decides whether the size is shown: a session of two tracks
    // or more.
    info.count = fTOC.NumTracksInSession(short(s));
    if (first >= 1 && first <= long(fRecords.size())) info.kind = fSessionSetting ? 3 : 2;
    return true;
}

bool CDiscInfoDLOG::GetInfoForSessionWithoutTOC(long s, tSessionInfo& info) {
    info = tSessionInfo();
    const long count = long(fRecords.size());
    // Refused for a disc of one track and while the worker has not yet made all records, as the
    // indexes below go up to fLastTrack.
    if (fLastTrack <= 1 || s <= 0 || count < fLastTrack) return false;
    const tTrackInfo& lastRecord = *fRecords[size_t(fLastTrack - 1)];
    if (lastRecord.session <= 1 || lastRecord.session < s) return false;
    long firstIndex = 0;
    for (long i = 1; i <= fLastTrack; ++i)
        if (fRecords[size_t(i - 1)]->session == s) {
            firstIndex = i;
            break;
        }
    if (firstIndex == 0) return false;
    // lastIndex counts from 1, so as a vector index it points at the following record. With
    // sessions 1, 1, 2 and s = 1 it goes from 1 to 2, meets session 2 at index 2 and stops, which
    // gives a count of 2.
    long lastIndex = firstIndex;
    while (lastIndex < fLastTrack && fRecords[size_t(lastIndex)]->session == s) ++lastIndex;
    const tTrackInfo& first = *fRecords[size_t(firstIndex - 1)];
    const tTrackInfo& last = *fRecords[size_t(lastIndex - 1)];
    info.number = first.session;
    // Bit 0x40 of byte 6 marks a blank track in MMC, so a session whose first track is blank
    // counts as open.
    info.open = first.TrackInformationRead() && (first.trackInformation.bytes[6] & 0x40) ? 1 : 0;
    info.start = first.start;
    info.length = last.start + last.length - first.start;
    info.dataType = kDataDisc;
    info.count = SInt32(lastIndex - firstIndex + 1);
    return true;
}

// Builds the list's rows: a positive number is a track, a negative one the heading of that
// session. Tracks 1 and 2 in session 1 and track 3 in session 2 give -1, 1, 2, -2, 3. Without a
// table of contents, headings appear only if the last record's session is above 1.
CArray* CDiscInfoDLOG::GetArray() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    auto rows = std::make_unique<CArray>(long(sizeof(SInt32)), 20);
    auto add = [&rows](SInt32 value) { rows->Add(&value); };
    long n = long(fRecords.size());
    bool blankLeftOut = false;
    // A blank track at the end is no row of its own; on an incomplete disc without a table of
    // contents its session's heading stands for it below.
    if (n > 0 && fRecords.back()->IsBlank()) {
        --n;
        blankLeftOut = true;
    }
    const bool withTOC = fTOC.NumTracks() > 0;
    const bool manySessions = !fRecords.empty() && fRecords.back()->session > 1;
    long previous = 0;
    for (long i = 1; i <= n; ++i) {
        long session = withTOC ? fTOC.Track(short(i)).session : fRecords[size_t(i - 1)]->session;
        if (session != previous && (withTOC || manySessions)) add(SInt32(-session));
        previous = session;
        add(SInt32(i));
    }
    if (fDiscStatus == tDiscInformationBlock::kDiscIncomplete) {
        if (withTOC)
            add(SInt32(-(fTOC.NumSessions() + 1)));
        else if (blankLeftOut)
            add(SInt32(-fRecords.back()->session));
    }
    // The director keeps the array, and the one from the previous call is destroyed here, so a
    // pointer returned earlier must no longer be used.
    fRows = std::move(rows);
    fChangeFlags &= ~UInt32(kTracksChanged);
    return fRows.get();
}

TCFString CDiscInfoDLOG::GetDiscArtist() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fCDText ? fCDText->GetArtist(0) : TCFString();
}

// --- What the window shows

void CDiscInfoDLOG::ApplyChanges() {
    // Held to the end, since the last line clears all bits: a change the worker added in between
    // would be lost.
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fErasabilityChanged) {
        fErasabilityChanged = false;
        GetErasability();
    }
    if (fInfoThreadDone) {
        fInfoThreadDone = false;
        if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) dialog->InfoThreadDone();
    }
    if (fChangeFlags == 0) return;
    const UInt32 flags = fChangeFlags;
    // This comes first because it sets fMediumType, which the free space and the speeds read.
    // These four run on any change; only the speeds wait for their own bit.
    UpdateDiscType();
    UpdateFreeSpaceValue();
    UpdateDiscTitle();
    UpdateTrackList();
    if (flags & kSpeedsChanged) UpdateSpeeds();
    fChangeFlags = 0;
}

short CDiscInfoDLOG::DeriveMediumType(UInt8 status, bool erasable) {
    return UDiscInfo::DeriveMediumType(static_cast<unsigned char>(gRecorder ? gRecorder->GetMediaType() : 0),
                                       status != tDiscInformationBlock::kDiscComplete, erasable);
}

long CDiscInfoDLOG::DeriveDataType() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fDiscStatus == tDiscInformationBlock::kDiscEmpty) return kBlankDisc;
    if (fVideoCDKind == 1) return kVideoCD;
    if (fVideoCDKind == 2) return kSuperVideoCD;
    // Without a table of contents, a DVD medium counts as data and a CD as empty.
    if (fTOC.NumTracks() == 0) return UDiscInfo::IsDVDMediumType(fMediumType) ? kDataDisc : kEmptyDisc;
    // The table of contents is known before the worker has made any record; until then the kind is
    // open.
    if (fRecords.empty()) return kUnknownData;
    long audio = 0;
    // Each comparison adds 0 or 1. If 12 of 12 records are audio it is an audio disc; with 11 of
    // 12 the layout of the sessions decides between enhanced and mixed mode.
    for (const auto& record : fRecords) audio += record->kind == kAudioTrack;
    if (audio == long(fRecords.size())) return kAudioDisc;
    if (audio > 0) return IsEnhancedCD(fTOC) ? kEnhancedCD : kMixedModeCD;
    return fDiscType == kCDI ? kCDIDisc : kDataDisc;
}

bool CDiscInfoDLOG::HasAudio(const CTOC& toc) {
    for (short i = 1; i <= toc.NumTracks(); ++i)
        if (toc.IsAudioTrack(i)) return true;
    return false;
}

bool CDiscInfoDLOG::IsEnhancedCD(const CTOC& toc) {
    // Exactly two sessions, the first without data and the second without audio. Ten songs
    // followed by a data session qualify; data and songs within one session do not.
    return toc.NumTracks() > 0 && toc.NumSessions() == 2 && toc.NumDataTracksInSession(1) == 0 &&
           toc.NumAudioTracksInSession(2) == 0;
}

void CDiscInfoDLOG::UpdateDiscType() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fNoDisc) {
        if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) dialog->ShowNoDisc();
        fChangeFlags &= ~UInt32(kTypeChanged);
        return;
    }
    fMediumType = DeriveMediumType(fDiscStatus, fErasable);
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog())
        dialog->SetMediumAndDataType(fMediumType, DeriveDataType(), fCatalogueNumber);
    fChangeFlags &= ~UInt32(kTypeChanged);
}

void CDiscInfoDLOG::UpdateFreeSpaceValue() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    long sectorSize = 2048;
    if (!fRecords.empty()) {
        const UInt8 kind = fRecords.back()->kind;
        // The last track sets the sector size by which the free space is counted: 2352 bytes for
        // audio, 2324 for Video CD data and 2048 for other data.
        sectorSize = kind == kAudioTrack ? 2352 : fVideoCDKind ? 2324 : 2048;
    }
    if (fNoDisc) return;
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog())
        dialog->SetFreeSpaceValue(fFreeSpace, sectorSize, fErasable, fMediumType == 11 ? 0 : fFreeSpaceIfErased,
                                  !UDiscInfo::IsDVDMediumType(fMediumType));
}

TCFString CDiscInfoDLOG::GetDiscTitle() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (fNoDisc) return TCFString(kInfoStrings, kNoDiscTitleItem);
    TCFString title;
    if (fCDText) {
        // Entry 0 of CD text speaks for the whole disc. Artist X and title Y become "X : Y", and
        // without an artist the title stands alone.
        TCFString artist = fCDText->GetArtist(0);
        if (!artist.IsEmpty()) title = artist + TCFString(" : ");
        title += fCDText->GetTitle(0);
    } else {
        // Without CD text, the first data track on which a file system was found lends its volume
        // name.
        for (const auto& record : fRecords) {
            if (record->kind != kDataTrack || record->fileSystems == 0) continue;
            title = GetVolumeName(*record, true);
            break;
        }
    }
    if (!title.IsEmpty()) return title;
    if (fTOC.NumTracks() == 0)
        return fDiscStatus == tDiscInformationBlock::kDiscEmpty ? TCFString(kDataStrings, kBlankTitleItem)
                                                                : TCFString(kInfoStrings, kUnknownKindItem);
    // True as soon as one track is not audio in session 1. Ten songs and a data track, 10 against
    // 11, give an untitled data disc with the words about audio added.
    if (!HasAudio(fTOC) || fTOC.NumAudioTracksInSession(1) != fTOC.NumTracks()) {
        short item = fDiscType == kCDI ? kUntitledCDIItem : fDiscType == kXA ? kUntitledXAItem : kUntitledCDROMItem;
        TCFString text(kUnitStrings, item);
        if (HasAudio(fTOC)) text += TCFString(kUnitStrings, kWithAudioItem);
        return text;
    }
    return TCFString(kUnitStrings, kUntitledAudioItem);
}

void CDiscInfoDLOG::UpdateDiscTitle() {
    TCFString title = GetDiscTitle();
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) dialog->SetDiscTitle(title);
    std::lock_guard<std::recursive_mutex> lock(fLock);
    fChangeFlags &= ~UInt32(kTitleChanged);
}

void CDiscInfoDLOG::UpdateTrackList() {
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) dialog->UpdateTrackList(this, fDisplayFormat);
}

void CDiscInfoDLOG::UpdateSpeeds() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (CDiscInfoDialog* dialog = GetDiscInfoDialog()) dialog->SetSpeedMap(fSpeedMap, UDiscInfo::IsDVDMediumType(fMediumType));
    fChangeFlags &= ~UInt32(kSpeedsChanged);
}

// --- Commands

void CDiscInfoDLOG::DoCommand(long command) {
    switch (command) {
    case kNextDisplayFormat:
        fDisplayFormat = NextDisplayFormat(fDisplayFormat, UDiscInfo::IsDVDMediumType(fMediumType));
        UpdateTrackList();
        return;
    case kNextFreeSpaceUnit: {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        if (fNoDisc) return;
        fFreeSpaceUnit = fFreeSpaceUnit == 2048 ? 2324 : fFreeSpaceUnit == 2324 ? 2352 : 2048;
        if (CDiscInfoDialog* dialog = GetDiscInfoDialog())
            dialog->SetFreeSpaceValue(fFreeSpace, fFreeSpaceUnit, fErasable, fFreeSpaceIfErased,
                                      !UDiscInfo::IsDVDMediumType(fMediumType));
        return;
    }
    default: CNibDialogDirector::DoCommand(command); return;
    }
}

OSStatus CDiscInfoDLOG::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case 'Eras':
        DoBlankDisc();
        return noErr;
    case 'ok  ':
        // The worker is ended before the command that closes the dialog, so it no longer runs when
        // the modal loop returns.
        StopGathering();
        DoCommand(kEndOK);
        return noErr;
    case 'Frmt':
        DoCommand(kNextDisplayFormat);
        return noErr;
    case 'Free':
        DoCommand(kNextFreeSpaceUnit);
        return noErr;
    case 'Extr':
        DoExtractMPEG();
        return noErr;
    default: return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
}

void CDiscInfoDLOG::DoBlankDisc() {
    short item = UMessenger::PresentAlert(kBlankingAlert, 2);
    // Button 2 leaves the disc alone; button 1 passes 0 to the blanking and any other button
    // passes 1.
    if (item == 2) return;
    try {
        // The worker must let go of the drive before the blanking starts. Afterwards the quick
        // facts are read anew, as the old ones described the disc before blanking, and a new
        // worker is started.
        StopGathering();
        fWindow->Hide();
        CBlankDiscThread::BlankDiscWithProgressDisplay(item == 1 ? 0 : 1);
        PreflightDialog(false);
        GatherDiscInfo();
        fWindow->Show();
    } catch (...) {
        // The window may be hidden and its facts out of date by now, so any failure ends the
        // dialog instead of being passed on.
        DoCommand(kEndOK);
    }
}

// The selected Video CD track's MPEG data into a file the user names. The
// worker that watches the recorder rests meanwhile: the copy reads raw
// sectors with the drive to itself.
void CDiscInfoDLOG::DoExtractMPEG() {
    CDiscInfoDialog* dialog = GetDiscInfoDialog();
    if (!dialog || !gRecorder) return;
    short track = 0;
    long size = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        const tTrackInfo* record = GetInfoForTrack(dialog->GetSelectedTrack(), false);
        if (!record || record->kind != kMPEGTrack) return;
        // Track and size are copied while the lock is held, because the record may be gone once it
        // is released.
        track = short(record->track);
        size = record->length;
    }
    TFSSpec target;
    const TCFString prompt(UMPEGExtractor::kStrings, UMPEGExtractor::kSaveItem);
    const TCFString name =
        TCFString(kInfoStrings, kTrackWordItem) + TCFString::Int(long(track)) + TCFString(".mpeg");
    // A cancelled save dialog returns before the worker is stopped, so nothing has to be
    // restarted.
    if (!UNavigation::AskSaveFile(prompt, name, kMPEGFileType, target, nullptr, long(kSaveFlags))) return;
    // The bytes needed are the track's sectors times the payload of each, multiplied in 64 bits so
    // that the product is not cut off at 32.
    UMPEGExtractor::CheckVolumeFreeSpace(Int64(size) * Int64(UMPEGExtractor::kPayloadSize), &target,
                                         target.GetVolume());
    StopGathering();
    // The worker is started again after success and failure alike; otherwise the window would no
    // longer notice a change of disc.
    try {
        ExtractMPEGWithProgress(track, size, target);
    } catch (...) {
        GatherDiscInfo();
        throw;
    }
    GatherDiscInfo();
}

void CDiscInfoDLOG::ExtractMPEGWithProgress(short track, long size, const TFSSpec& target) {
    // Declared outside the try block so that the device stays acquired during the whole copy and
    // is given up when the function is left.
    std::optional<StAcquireDevice> held;
    try {
        held.emplace(gRecorder->GetDeviceRef(), true);
    } catch (const LException&) {
        UMessenger::PostMessage(kDocumentStrings, kDriveBusyItem);
        // The message has been posted already, so the error that ends the extraction is the silent
        // one.
        Fail(kSilentErr);
    }
    CProgressDLOG progress;
    // An empty track still gets a range of 1, so the progress display never starts with a total of
    // 0.
    progress.OpenForWorker(TCFString(UMPEGExtractor::kStrings, UMPEGExtractor::kTitleItem), size > 0 ? size : 1);
    CThreadSafeProgressIndicator indicator(&progress);
    UMPEGExtractor::ExtractRecorderTrack(track, target, &indicator);
}
