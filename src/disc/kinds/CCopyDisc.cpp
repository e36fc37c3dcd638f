/*
 * Mirrors the first session of a source CD and manages the source drive around the copy. SetDriver
 * reads the drive's TOC, adds a track for each source track and lets AnalyzeDisc settle the texts
 * and disc types. PrepareToPreCache and PrepareToWrite both lock the tray and unmount the source's
 * volumes, remembering their drives in fDrives. DonePreCaching only unlocks the tray; DoneWriting
 * is what mounts the volumes again, so a prepared copy must end there.
 */
#include "src/disc/kinds/CCopyDisc.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "files/Files.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/chunks/StDisableAutoPlay.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tracks/CDataTrackData.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/text/UFormatting.h"
#include "src/recording/devices/UDevices.h"

#include <cstring>
#include <optional>
#include <memory>

namespace {

constexpr short kDescriptions = 222;
constexpr short kAudioCDItem = 10, kCopyTitleItem = 28, kVideoCDItem = 31;
constexpr short kKinds = 215;
constexpr short kCDROMItem = 5, kXAItem = 6, kCDIItem = 7, kDVDItem = 18, kDVDRAMItem = 22;
constexpr short kRefusals = 208, kInUseItem = 1;
constexpr long kMaxVolumes = 50;
constexpr short kAudioTocType = 0, kCDROMTocType = 1, kXATocType = 3, kCDITocType = 4;
constexpr short kAudioOutput = 6, kCDROMOutput = 4, kXAOutput = 5, kCDIOutput = 7, kVideoOutput = 18;
constexpr long kRawSectorSize = 2352;
constexpr long kRootDirID = 2;

TCFString Space() {
    return TCFString(" ");
}

// The item of that name in the folder; its own id when it is a folder.
bool Find(short volume, long folder, const char* name, long* id = nullptr) {
    Str255 pascal;
    size_t length = std::strlen(name);
    // A Pascal string carries its length in the first byte, so the name must not exceed 255 bytes;
    // the callers here pass short literals.
    pascal[0] = UInt8(length);
    std::memcpy(pascal + 1, name, length);
    FSSpec spec{};
    // For an item that does not exist the call fills in the spec but answers an error, so only
    // noErr counts as found.
    if (FSMakeFSSpec(volume, folder, pascal, &spec) != noErr) return false;
    if (!id) return true;
    FSRef ref;
    FSCatalogInfo info{};
    if (FSpMakeFSRef(&spec, &ref) != noErr ||
        FSGetCatalogInfo(&ref, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr))
        return false;
    *id = long(info.nodeID);
    return true;
}

bool FindInFolder(short volume, const char* folder, const char* name) {
    long id = 0;
    return Find(volume, kRootDirID, folder, &id) && Find(volume, id, name);
}

// A video CD or super video CD: its stream folder and its info file.
bool IsVCDVolume(short volume) {
    return (Find(volume, kRootDirID, "MPEGAV") || Find(volume, kRootDirID, "MPEG2")) &&
           (FindInFolder(volume, "VCD", "INFO.VCD") || FindInFolder(volume, "SVCD", "INFO.SVD"));
}

TCFString VolumeName(short volume) {
    FSSpec root{};
    // Without a name the spec describes the directory itself, and the root directory bears the
    // volume's name.
    if (FSMakeFSSpec(volume, kRootDirID, nullptr, &root) != noErr) return TCFString();
    return TCFString(root.name);
}

} // namespace

CCopyDisc::CCopyDisc() : CDisc(kCDROMTocType, kDiscType, true) {}

CCopyDisc::~CCopyDisc() = default;

CTrack* CCopyDisc::CreateNewDataTrack() {
    // The content keeps its own owner until the track exists, so it is freed if creating the track
    // throws.
    auto content = std::make_unique<CDataTrackData>();
    CTrack* track = new CXATrack(content.get());
    content.release();
    return track;
}

void CCopyDisc::SetDescription(const TCFString& description, const TCFString& sourceName) {
    fDescription = description;
    fSourceName = sourceName;
}

bool CCopyDisc::DescriptionHasChanged(const TCFString& description, const TCFString& sourceName) {
    return description.CompareTo(fDescription, 0) != 0 || sourceName.CompareTo(fSourceName, 0) != 0;
}

void CCopyDisc::GetDescription(TCFString& title, TCFString& text) {
    title = TCFString(kDescriptions, kCopyTitleItem);
    text = fDescription;
}

void CCopyDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = fDataName;
    text = fDataText;
    if (extra) *extra = TCFString();
}

void CCopyDisc::SetDriver(TDriver& drive) {
    // Everything from the previous source goes before the TOC is looked up. A drive without a
    // readable TOC therefore leaves a disc with no tracks, no texts and the CD-ROM TOC type.
    DisposeTracks();
    fSource = drive;
    fDiscID = 0;
    fMultisession = false;
    fDataText = TCFString();
    fDataName = TCFString();
    fCopyTocType = kCDROMTocType;
    CTOC* toc = UCDDriverPool::TOCFromDriver(drive);
    if (!toc || toc->NumTracks() < 1) return;
    fDiscID = toc->GetDiscID();
    fMultisession = toc->NumSessions() > 1;
    // Holds only while the tracks are added; each branch of AnalyzeDisc sets its own value.
    fCopyTocType = toc->DiscType();
    // Later sessions are not copied.
    short last = toc->LastTrackNumInSession(1);
    // Source track numbers double as positions in this disc, so the tracks have to be added upward
    // from 1.
    for (short i = 1; i <= last; ++i)
        AddSourceTrack(*toc, i);
    AnalyzeDisc(toc);
}

void CCopyDisc::AddSourceTrack(CTOC& toc, short i) {
    if (toc.IsAudioTrack(i)) {
        auto content = std::make_unique<CDataAudioDiscSegment>();
        content->UseTrack(fDiscID, i, false);
        auto track = std::make_unique<CCDDATrack>(content.get());
        content.release();
        // In an all-audio session, each track but the first starts with no pause; in a mixed
        // session the tracks keep the pause they were created with.
        if (toc.IsAudioSession(1) && i != toc.FirstAudioTrackNumInSession(1)) track->SetTrackPause(0);
        AddTrack(track.get(), i);
        track.release();
        return;
    }
    std::unique_ptr<CTrack> track(CreateNewDataTrack());
    // The cast is unchecked: it relies on CreateNewDataTrack wrapping a CDataTrackData, so an
    // override has to keep to that content type.
    static_cast<CDataTrackData*>(track->GetTrackData())->UseTrack(fSource, i);
    // Ownership is given up only after AddTrack returns, so a track it refuses by exception is
    // still freed here.
    AddTrack(track.get(), i);
    track.release();
}

TCFString CCopyDisc::DiscTime() {
    return SectorsToDiscLocation(CalcDiscSize(true, true), false);
}

void CCopyDisc::AnalyzeDisc(CTOC* toc) {
    TCFString audio = GetAudioTrackDescription();
    // The first test keeps an empty disc, where both counts are 0, from passing as an audio CD.
    if (GetNumTracks() > 0 && GetNumAudioTracks() == GetNumTracks()) {
        fDataName = TCFString(kDescriptions, kAudioCDItem);
        if (UTitlePool::HasCustomTitles(fDiscID)) {
            fDataName = UTitlePool::GetDiscTitleAndArtist(fDiscID);
            SetCDTextInfo(0, 0, UTitlePool::GetDiscTitle(fDiscID));
            SetCDTextInfo(0, 1, UTitlePool::GetDiscArtist(fDiscID));
        }
        fDataText = DiscTime() + audio;
        fOutputDiscType = kAudioOutput;
        fCopyTocType = kAudioTocType;
        return;
    }
    // The name comes from the last SetDescription call; one set after this point reaches the data
    // name only at the next analysis.
    fDataName = fSourceName;
    if (IsMode1SingleTrack()) {
        // The product needs 64 bits: a DVD of 2295104 sectors comes to 4700372992 bytes, more than
        // 32 bits hold.
        Int64 size = Int64(2048) * Int64(CalcDiscSize(true, true));
        short item = kCDROMItem;
        if (toc && (toc->MediaKind() == kMediaTypeDVDROM || toc->MediaKind() == kMediaTypeDVDR))
            item = kDVDItem;
        if (toc && toc->MediaKind() == kMediaTypeDVDRAM) item = kDVDRAMItem;
        fDataText = BytesToSmartMBString(size, true) + Space() + TCFString(kKinds, item);
        fOutputDiscType = kCDROMOutput;
        fCopyTocType = kCDROMTocType;
    } else if (NthTrack(1)->GetSectorSize() == 2048 && GetNumAudioTracks() > 0) {
        // Only the first track counts towards the size here, since the audio tracks are described
        // by the text appended after it.
        Int64 size = Int64(2048) * Int64(NthTrack(1)->GetNumSectors());
        fDataText = BytesToSmartMBString(size, true) + Space() + TCFString(kKinds, kCDROMItem) + audio;
        fOutputDiscType = kCDROMOutput;
        fCopyTocType = kCDROMTocType;
    } else if (IsVideoCD()) {
        // Tested ahead of CD-i, so a disc with video CD folders is copied as a video CD even if
        // its TOC reports CD-i.
        fDataText = DiscTime() + Space() + TCFString(kDescriptions, kVideoCDItem) + audio;
        fOutputDiscType = kVideoOutput;
        fCopyTocType = kXATocType;
    } else if (toc && toc->DiscType() == CTOC::kCDIDiscType) {
        fDataText = DiscTime() + Space() + TCFString(kKinds, kCDIItem) + audio;
        fOutputDiscType = kCDIOutput;
        fCopyTocType = kCDITocType;
    } else {
        fDataText = DiscTime() + Space() + TCFString(kKinds, kXAItem) + audio;
        fOutputDiscType = kXAOutput;
        fCopyTocType = kXATocType;
    }
}

bool CCopyDisc::IsVideoCD() {
    // Checking the sector size first spares other discs the search through the source's mounted
    // volumes. Once those are unmounted for the copy, the search has nothing to find.
    if (GetNumTracks() < 1 || NthTrack(1)->GetSectorSize() != kRawSectorSize) return false;
    short volumes[kMaxVolumes];
    long count = fSource.GetDriverVolumes(volumes, kMaxVolumes);
    for (long i = 0; i < count; ++i)
        if (IsVCDVolume(volumes[i])) return true;
    return false;
}

void CCopyDisc::ConsolidateAudioPauses() {
    if (GetNumAudioTracks() == 0) return;
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrack* track = NthTrack(i);
        auto* segment = dynamic_cast<CDataAudioDiscSegment*>(track->GetTrackData());
        // Both must hold: data tracks, and audio tracks whose content is not a segment of a CD,
        // keep their pause and their length.
        if (track->GetTrackType() != CTrack::kCDDA || !segment) continue;
        track->SetTrackPause(kStandardPause);
        segment->StripSilence();
    }
    if (IsAudioDisc()) UDisc::ConsolidateAudioPauses(this);
}

// The first volume that stays mounted ends the copy; what was unmounted so
// far is mounted again by DoneWriting.
void CCopyDisc::UnmountVolumes() {
    fSource.LockMedia(true);
    short volumes[kMaxVolumes];
    long count = fSource.GetDriverVolumes(volumes, kMaxVolumes);
    for (long i = 0; i < count; ++i) {
        TDrive drive;
        drive.GetDriveFromVolume(volumes[i]);
        if (drive.Unmount(volumes[i]) != 0) {
            SysBeep(1);
            UMessenger::ParamText(TCFString(), VolumeName(volumes[i]), TCFString(), TCFString());
            UMessenger::PostMessage(kRefusals, kInUseItem);
            LException::Throw(1);
        }
        // One call sees at most 50 volumes against 64 slots. The count carries on from an earlier
        // call, so drives unmounted for pre-caching are still remembered when PrepareToWrite comes
        // through here again.
        if (fDriveCount < kMaxRememberedDrives) fDrives[fDriveCount++] = drive;
    }
}

// The desktop's settings are left alone when there is nothing to mount.
void CCopyDisc::RemountVolumes() {
    std::optional<StDisableAutoPlay> noAutoPlay;
    // Declared outside the loop so that it lasts until the function returns, past the last Mount.
    if (fDriveCount > 0) noAutoPlay.emplace();
    for (short i = 0; i < fDriveCount; ++i) {
        fDrives[i].Mount();
        fDrives[i] = TDrive();
    }
    // With the count back at 0, a second call mounts nothing and only unlocks the tray.
    fDriveCount = 0;
    fSource.LockMedia(false);
}

void CCopyDisc::PrepareSource() {
    fQuiescedBefore = UCDDriverPool::IsQuiesced(fSource);
    UnmountVolumes();
    DeviceRef device = 0;
    if (fSource.IsDeviceDriver(&device)) UDevices::SetupDevice(device, nullptr);
}

void CCopyDisc::PrepareToPreCache() {
    PrepareSource();
}

void CCopyDisc::PrepareToWrite() {
    // The source comes first: if a volume is in use, the exception leaves before the base class
    // has prepared the write.
    PrepareSource();
    CDisc::PrepareToWrite();
}

void CCopyDisc::DonePreCaching() {
    if (UCarbon::RunningOnX()) fSource.Quiescence(true);
    fSource.LockMedia(false);
}

void CCopyDisc::DoneWriting() {
    CDisc::DoneWriting();
    // The state PrepareSource noted is put back before any volume is mounted.
    UCDDriverPool::Quiescence(fSource, fQuiescedBefore);
    RemountVolumes();
}
