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
#include "src/contents/sound/CDataSound.h"
#include "src/disc/CAddAudioTrackResult.h"
#include "src/disc/CCDDATrack.h"
#include "src/disc/CDisc.h"
#include "src/disc/USoundFile.h"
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

// A sound content for the file, or null when no reader takes it.
std::unique_ptr<CDataSound> SoundContentFor(const TFSSpec& file, OSType type) {
    // Tracks read straight from an audio CD need the CD segment content,
    // which this program does not have.
    if (type == 'trak') return nullptr;
    auto content = std::make_unique<CDataSound>(false);
    try {
        content->UseFSSpec(&file, nullptr);
    } catch (const LException&) {
        return nullptr;
    }
    return content;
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
    std::unique_ptr<CDataSound> content = SoundContentFor(file, type);
    if (!content && type != 'trak' && type != 'dvc!' && !UEvents::OptionKeyIsDown()) {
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

CCDDATrack* UDisc::AddVerisaDragFlavor(CDisc*, const UInt8*, long, long) { LException::Throw(paramErr); }

CCDDATrack* UDisc::AddDigitalAudioTrack(CDisc*, unsigned long, short, long) { LException::Throw(paramErr); }

bool UDisc::TrackDataIsOnAudioCD(CTrack* track) { return track && track->GetTrackData()->GetDiscID() != 0; }

bool UDisc::DiscReferencesAudioCD(CDisc* disc, unsigned long discID) {
    if (discID == 0) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrackData* content = disc->NthTrack(i)->GetTrackData();
        if (content->GetDiscID() == discID && !content->HasBackingStore()) return true;
    }
    return false;
}

bool UDisc::ReferencesOfflineDiscs(CDisc* disc) {
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        if (!disc->NthTrack(i)->GetTrackData()->IsOnline()) return true;
    return false;
}

void UDisc::GetOfflineDiscs(CDisc* disc, CArray& ids) {
    if (!ReferencesOfflineDiscs(disc)) return;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        UInt32 id = UInt32(disc->NthTrack(i)->GetTrackData()->GetDiscID());
        if (id == 0) continue;
        bool listed = false;
        for (long n = 1; n <= ids.GetNumItems() && !listed; ++n) {
            UInt32 known = 0;
            ids.GetArrayItem(&known, n);
            listed = known == id;
        }
        if (!listed) ids.Add(&id);
    }
}

// Only tracks of audio CDs have pauses to keep, and their content is not
// part of this program yet.
void UDisc::ConsolidateAudioPauses(CDisc*) {}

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
    if (disc->GetDiscType() == CDisc::kAudioDiscType) return disc->GetDiscName();
    CISOBuilder* builder = GetISOBuilder(disc, false);
    return builder && builder->GetRoot() ? builder->GetVolumeName() : TCFString();
}
