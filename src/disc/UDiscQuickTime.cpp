// Tracks whose sound only the movie libraries decode become AIFF files on
// the disk-cache volume before a write.
#include "src/disc/UDisc.h"

#include "base/MacErrors.h"
#include "src/audio/quicktime/UQTAudioConverter.h"
#include "src/builders/hfs/UHFS.h"
#include "src/contents/sound/CDataSound.h"
#include "src/contents/sound/CDataSoundQT.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/system/CPreferences.h"

#include <memory>
#include <vector>

namespace {

constexpr short kProgressStrings = 204, kProgressItem = 9;

// The query and the conversion both use this list, so they agree on which tracks need work. A null
// disc gives an empty list, and content that already has a backing store is left out.
std::vector<CTrack*> QTTracksToConvert(CDisc* disc) {
    std::vector<CTrack*> tracks;
    if (!disc) return tracks;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        CTrackData* content = track ? track->GetTrackData() : nullptr;
        // The cast of a null pointer is null, so a track without content stops here before
        // HasBackingStore is called.
        if (dynamic_cast<CDataSoundQT*>(content) && !content->HasBackingStore()) tracks.push_back(track);
    }
    return tracks;
}

// The temporary file spec is made only for its vRefNum, which names the volume whose free space
// counts; without preferences the request is for volume 0.
Int64 DiskCacheFreeBytes() {
    const short volume = gPrefs ? gPrefs->GetDiskCacheVolume() : 0;
    FSSpec temporary;
    UHFS::GetTempFileSpec(volume, temporary);
    return UHFS::GetVolumeFreeBytes(temporary.vRefNum);
}

} // namespace

bool UDisc::NeedsToConvertQTAudioTracks(CDisc* disc) { return !QTTracksToConvert(disc).empty(); }

// Space for all the tracks is checked before the first is touched. A later throw undoes nothing:
// tracks already converted keep their new content.
bool UDisc::ConvertQTAudioTracks(CDisc* disc, CProgressIndicator* indicator) {
    const std::vector<CTrack*> tracks = QTTracksToConvert(disc);
    if (tracks.empty()) return false;
    long sectors = 0;
    for (CTrack* track : tracks) sectors += track->GetNumSectors();
    // Both factors are widened first, so the product cannot overflow a 32-bit long.
    if (DiskCacheFreeBytes() < Int64(sectors) * Int64(CDataAudio::kAudioSectorSize)) LException::Throw(dskFulErr);
    if (indicator) {
        indicator->SetTotalToDo(sectors);
        indicator->SetIndString(kProgressStrings, kProgressItem);
    }
    for (CTrack* track : tracks) {
        CTrackData* replaced = track->GetTrackData();
        std::unique_ptr<CDataSound> converted(UQTAudioConverter::ConvertQTToAIFF(track, indicator));
        if (!converted) LException::Throw(paramErr);
        // The track keeps the pause and the CD-Text the user gave it.
        converted->SetTrackPause(replaced->GetTrackPause());
        for (long item = 0; item < 2; ++item) converted->SetCDTextInfo(item, replaced->GetCDTextInfo(item));
        // The new content is released only after the track has accepted it, so a throw here still
        // frees it. The old content goes last, because its pause and CD-Text are read above and
        // the track points to it until this call.
        track->SetTrackData(converted.get());
        converted.release();
        delete replaced;
    }
    return true;
}
