// Adding audio tracks to a disc from sound files and dragged regions; what
// a disc holds.
#include "src/disc/UDisc.h"

#include "src/foundation/collections/CArray.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/builders/hfs/UHFS.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/contents/CDataFilesNFolders.h"
#include "src/contents/hfs/CDataHFSVolume.h"
#include "src/contents/hfs/CDataHybrid.h"
#include "src/contents/iso/CDataISO9660.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/contents/sound/CDataSound.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/disc/kinds/CAddAudioTrackResult.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/USoundFile.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/UMessenger.h"

#include <memory>
#include <set>
#include <utility>

namespace {

constexpr short kDiscMessages = 202;
constexpr short kNotSoundItem = 40;
// The file system of an audio CD's volume, and the name of a new disc.
constexpr UInt16 kAudioCDFileSystem = 0x4A48;
constexpr short kDiscNames = 215;
constexpr short kVideoDiscType = 18;
constexpr short kUntitledItem = 8;

// The dragged region's file: a classic file specification at byte 8
// (volume, folder, then a name of up to 63 characters).
constexpr long kFlavorFileAt = 8;
constexpr long kFlavorFileEnd = kFlavorFileAt + 2 + 4 + 64;

bool DiscIsFull(CDisc* disc) { return disc->GetNumTracks() >= CDisc::kMaxTracks; }

bool IsAudioCDVolume(const TFSSpec& item) { return item.IsVolume() && UHFS::IsAudioCD(item.GetVolume()); }

bool HasAudioCDSuffix(const TFSSpec& item) {
    TCFString name = item.GetName().Lowercase();
    return name.HasSuffix(TCFString(".cdda")) || name.HasSuffix(TCFString(".aiff"));
}

// The content for the file, or null when no reader takes it: a track of an
// audio CD read from the drive, else a sound file.
std::unique_ptr<CTrackData> SoundContentFor(const TFSSpec& file, OSType type) {
    std::unique_ptr<CTrackData> content;
    if (type == 'trak' || (type == 'AIFC' && UHFS::GetFSID(file.GetVolume()) == kAudioCDFileSystem))
        content = std::make_unique<CDataAudioDiscSegment>();
    else
        content = std::make_unique<CDataSound>(false);
    try {
        content->UseFSSpec(&file, nullptr);
    } catch (const LException&) {
        return nullptr;
    }
    return content;
}

// A track that comes from an audio CD brings the CD's titles; the first
// tracks of a CD name the disc after it.
void TakeAudioCDTitles(CDisc* disc, unsigned long discID) {
    UAudioCDTitles::CheckDiscTitle(discID);
    UDisc::UpdateTrackTitles(disc);
    disc->StoreTOC(discID);
    bool allFromIt = true;
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        allFromIt = allFromIt && disc->NthTrack(i)->GetTrackData()->GetDiscID() == discID;
    if (allFromIt && (disc->GetDiscName() == TCFString(kDiscNames, kUntitledItem) || disc->GetNumTracks() <= 1)) {
        disc->SetCDTextInfo(0, 0, UTitlePool::GetDiscTitle(discID));
        disc->SetCDTextInfo(0, 1, UTitlePool::GetDiscArtist(discID));
    }
    UDisc::ConsolidateAudioPauses(disc);
}

// A segment content given its source by use; null after a failure, which
// is shown unless it is the silent one.
template <class Use> CCDDATrack* AddSegmentTrack(CDisc* disc, long index, Use use) {
    if (DiscIsFull(disc)) {
        SysBeep(1);
        return nullptr;
    }
    auto content = std::make_unique<CDataAudioDiscSegment>();
    try {
        use(*content);
    } catch (const LException& e) {
        if (e.GetErrorCode() != kSilentErr) ErrorAlert(e);
        return nullptr;
    }
    auto* track = new CCDDATrack(content.release());
    disc->AddTrack(track, short(std::min(index, 32000L)));
    UDisc::ConsolidateAudioPauses(disc);
    return track;
}

TFSSpec FlavorFile(const UInt8* flavor, long size) {
    if (!flavor || size < kFlavorFileEnd) LException::Throw(paramErr);
    const UInt8* at = flavor + kFlavorFileAt;
    Str63 name;
    std::memcpy(name, at + 6, sizeof name);
    name[0] = std::min<UInt8>(name[0], 63);
    return TFSSpec(short(ReadBE16(at)), ReadBE32(at + 2), TCFString(name));
}

} // namespace

bool UDisc::ExpandAudioFSSpecList(std::vector<TFSSpec>& items, bool expandFolders) {
    const bool single = items.size() == 1;
    bool expandedCD = false;
    // Folders by volume and node: a link back up the tree is not entered again.
    std::set<std::pair<short, UInt32>> entered;
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < items.size(); ++i) {
            const TFSSpec item = items[i];
            if (IsAudioCDVolume(item)) {
                items.erase(items.begin() + long(i));
                std::vector<TFSSpec> contents;
                UFSSpec::GetFolderContents(item, contents, true);
                std::vector<TFSSpec> tracks;
                for (const TFSSpec& file : contents)
                    if (HasAudioCDSuffix(file)) tracks.push_back(file);
                items.insert(items.begin() + long(i), tracks.begin(), tracks.end());
                UFSSpec::SortTFSSpecs(items);
                expandedCD = again = true;
                break;
            }
            if (expandFolders && item.IsFolder()) {
                items.erase(items.begin() + long(i));
                std::vector<TFSSpec> contents;
                const bool first = entered.insert({item.GetVolume(), item.GetNodeID()}).second;
                if (first && UFSSpec::GetFolderContents(item, contents, false) == noErr)
                    items.insert(items.begin() + long(i), contents.begin(), contents.end());
                again = true;
                break;
            }
        }
    }
    return expandedCD && single;
}

CCDDATrack* UDisc::AddAudioTrack(CDisc* disc, const TFSSpec& file, long index, long* added,
                                 CAddAudioTrackResult* result) {
    if (added) *added = 0;
    if (DiscIsFull(disc)) {
        SysBeep(1);
        if (result) result->AddRejectedFile(file, CAddAudioTrackResult::kDiscFull);
        return nullptr;
    }
    OSType type = USoundFile::GetFileType(file);
    if (type != 'trak' && UQTAudioConverter::BlockAttemptsOnFilesWithNoConverter(file, result == nullptr)) {
        if (result) result->AddRejectedFile(file, CAddAudioTrackResult::kNoConverter);
        return nullptr;
    }
    if (IsAudioDiscImage(file, &type)) return AddAudioDiscImageTracks(disc, file, index, added);
    std::unique_ptr<CTrackData> content = SoundContentFor(file, type);
    if (!content && type != 'dvc!' && !UEvents::OptionKeyIsDown()) {
        // What no sound-file reader takes may still be converted: a WAV, an
        // AAC or FLAC file, a movie's sound. A cancelled conversion ends
        // quietly.
        try {
            content.reset(UQTAudioConverter::ConvertFile(file, nullptr));
        } catch (const LException& e) {
            if (e.GetErrorCode() == kSilentErr) return nullptr;
        }
    }
    if (!content) {
        if (result) {
            result->AddRejectedFile(file, CAddAudioTrackResult::kNotSound);
        } else {
            UMessenger::ParamText(TCFString(), file.GetName(), TCFString(), TCFString());
            UMessenger::PostMessage(kDiscMessages, kNotSoundItem);
        }
        return nullptr;
    }
    auto* track = new CCDDATrack(content.release());
    disc->AddTrack(track, short(std::min(index, 32000L)));
    if (TrackDataIsOnAudioCD(track))
        TakeAudioCDTitles(disc, track->GetTrackData()->GetDiscID());
    else
        track->GetTrackData()->SetTrackTitle(nullptr);
    if (added) *added = 1;
    return track;
}

CCDDATrack* UDisc::AddGyreDragFlavor(CDisc* disc, const UInt8* flavor, long size, long index) {
    if (DiscIsFull(disc)) {
        SysBeep(1);
        return nullptr;
    }
    const TFSSpec file = FlavorFile(flavor, size);
    auto content = std::make_unique<CDataSound>(false);
    try {
        content->UseFSSpec(&file, nullptr);
    } catch (const LException& e) {
        // No converter could read it instead.
        if (e.GetErrorCode() != kSilentErr) ErrorAlert(e);
        return nullptr;
    }
    content->SetGyreDragFlavor(flavor, size);
    auto* track = new CCDDATrack(content.release());
    disc->AddTrack(track, short(std::min(index, 32000L)));
    return track;
}

CCDDATrack* UDisc::AddVerisaDragFlavor(CDisc* disc, const UInt8* flavor, long size, long index) {
    return AddSegmentTrack(disc, index,
                           [&](CDataAudioDiscSegment& content) { content.UseVerisaDragFlavor(flavor, size); });
}

CCDDATrack* UDisc::AddDigitalAudioTrack(CDisc* disc, unsigned long discID, short trackNumber, long index) {
    return AddSegmentTrack(disc, index,
                           [&](CDataAudioDiscSegment& content) { content.UseTrack(discID, trackNumber, true); });
}

bool UDisc::TrackDataIsOnAudioCD(CTrack* track) { return track && track->GetTrackData()->GetDiscID() != 0; }

bool UDisc::DiscReferencesAudioCD(CDisc* disc, unsigned long discID) {
    if (discID == 0) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrackData* content = disc->NthTrack(i)->GetTrackData();
        if (content->GetDiscID() == discID && !content->HasBackingStore()) return true;
    }
    return false;
}

// Neighbouring tracks taken one after the other from one CD keep the gap
// they had there, unless the user changed the pause from the standard.
void UDisc::ConsolidateAudioPauses(CDisc* disc) {
    for (short i = 1; i < disc->GetNumTracks(); ++i) {
        CTrack* first = disc->NthTrack(i);
        CTrack* second = disc->NthTrack(short(i + 1));
        if (first->GetTrackType() != CTrack::kCDDA || second->GetTrackType() != CTrack::kCDDA) continue;
        auto* a = dynamic_cast<CDataAudioDiscSegment*>(first->GetTrackData());
        auto* b = dynamic_cast<CDataAudioDiscSegment*>(second->GetTrackData());
        if (!a || !b || a->GetDiscID() != b->GetDiscID() || b->GetTrackNum() != a->GetTrackNum() + 1 ||
            second->GetTrackPause() != CTrackData::kStandardPause)
            continue;
        const long gap = b->GetStartSector() - a->GetStartSector() - a->GetNumSectors();
        if (gap >= 0) second->SetTrackPause(gap);
    }
}

void UDisc::UpdateTrackTitles(CDisc* disc) {
    for (short i = 1; i <= disc->GetNumTracks(); ++i) disc->NthTrack(i)->GetTrackData()->SetTrackTitle(nullptr);
}

namespace {

constexpr short kISO9660DiscType = 2;

// Hybrid and CD Extra discs hold their volumes in a hybrid content.
bool IsHybridDiscType(short type) { return type == 3 || type == 10; }

// A missing object is an error only when the caller needs it.
template <typename T> T* Insisting(T* found, bool mustExist) {
    if (!found && mustExist) LException::Throw(paramErr);
    return found;
}

} // namespace

CDataISO9660* UDisc::GetISOData(CDisc* disc, bool mustExist) {
    if (!disc) {
        if (mustExist) LException::Throw(kNilObjectErr);
        return nullptr;
    }
    CDataISO9660* data = nullptr;
    if (disc->GetDiscType() == kISO9660DiscType) data = dynamic_cast<CDataISO9660*>(disc->GetDataTrackData());
    if (IsHybridDiscType(disc->GetDiscType()))
        if (auto* hybrid = dynamic_cast<CDataHybrid*>(disc->GetDataTrackData())) data = hybrid->GetISOPart();
    return Insisting(data, mustExist);
}

CDataHFSVolume* UDisc::GetHFSVolumeData(CDisc* disc) {
    if (!disc) LException::Throw(kNilObjectErr);
    CDataHFSVolume* data = nullptr;
    if (disc->GetDiscType() == 1) data = dynamic_cast<CDataHFSVolume*>(disc->GetDataTrackData());
    if (IsHybridDiscType(disc->GetDiscType()))
        if (auto* hybrid = dynamic_cast<CDataHybrid*>(disc->GetDataTrackData())) data = hybrid->GetMacPart();
    return Insisting(data, true);
}

CISOBuilder* UDisc::GetISOBuilder(CDisc* disc, bool mustExist) {
    if (!disc) {
        if (mustExist) LException::Throw(kNilObjectErr);
        return nullptr;
    }
    CISOBuilder* builder = nullptr;
    if (CDataISO9660* data = GetISOData(disc, false)) builder = data->GetBuilder();
    // A disc that can have no data track (an audio CD) has no builder.
    if (!builder) {
        try {
            if (auto* files = dynamic_cast<CDataFilesNFolders*>(disc->GetDataTrackData()))
                builder = files->GetBuilder();
        } catch (const LException& e) {
            if (e.GetErrorCode() != paramErr) throw;
        }
    }
    return Insisting(builder, mustExist);
}

TCFString UDisc::GetDiscNameForDisplay(CDisc* disc) {
    if (!disc) return TCFString();
    // Audio and video discs carry their names themselves, not in a volume.
    if (disc->GetDiscType() == CDisc::kAudioDiscType || disc->GetDiscType() == kVideoDiscType)
        return disc->GetDiscName();
    CISOBuilder* builder = GetISOBuilder(disc, false);
    return builder && builder->GetRoot() ? builder->GetVolumeName() : TCFString();
}
