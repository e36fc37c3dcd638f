// Tracks that cannot be read while the disc is written (read from a CD in
// the very drive that records) are read into files on the hard disk first;
// and the audio CDs a disc refers to that are not in any drive.
#include "src/disc/UDisc.h"

#include "base/MacErrors.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/builders/hfs/UHFS.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/disc/CDisc.h"
#include "src/disc/chunks/CPreCacheFile.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/disc/writing/UTrackWriter.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/system/CPreferences.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/TDriver.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <memory>

namespace {

constexpr short kWriteStrings = 8101, kPreCacheTitleItem = 28;
constexpr short kProgressStrings = 204, kPreparingItem = 9;

short DiskCacheVolume() {
    return gPrefs ? gPrefs->GetDiskCacheVolume() : 0;
}

Int64 DiskCacheFreeBytes() {
    FSSpec temporary;
    UHFS::GetTempFileSpec(DiskCacheVolume(), temporary);
    return UHFS::GetVolumeFreeBytes(temporary.vRefNum);
}

// The source drive that serves the current recorder, empty without one.
TDriver RecorderDriver() {
    TDriver drive;
    if (gRecorder) drive.GetDeviceDriver(gRecorder->GetDeviceRef());
    return drive;
}

// The drive a segment reads from; before its first read, the drive that
// holds its CD now.
TDriver SegmentDrive(CDataAudioDiscSegment& segment) {
    TDriver drive = segment.GetDriver();
    return drive.IsEmpty() ? UCDDriverPool::DriverFromDiscID(segment.GetDiscID()) : drive;
}

// The disc is told its reading is over however pre-caching ends; after a
// failure it is also told the write is over, so a copy mounts its source
// again.
class StPreCaching {
public:
    explicit StPreCaching(CDisc* disc) : fDisc(disc) {}
    ~StPreCaching() {
        if (fDone) return;
        try {
            fDisc->DonePreCaching();
            fDisc->DoneWriting();
        } catch (...) {
        }
    }
    void Done() {
        fDone = true;
        fDisc->DonePreCaching();
    }
    StPreCaching(const StPreCaching&) = delete;
    StPreCaching& operator=(const StPreCaching&) = delete;

private:
    CDisc* fDisc;
    bool fDone = false;
};

bool Holds(CArray& ids, UInt32 id) {
    for (long i = 1; i <= ids.GetNumItems(); ++i) {
        UInt32 held = 0;
        ids.GetArrayItem(&held, i);
        if (held == id) return true;
    }
    return false;
}

} // namespace

bool UDisc::ReferencesOfflineDiscs(CDisc* disc) {
    if (!disc) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        if (!disc->NthTrack(i)->GetTrackData()->IsOnline()) return true;
    return false;
}

void UDisc::GetOfflineDiscs(CDisc* disc, CArray& ids) {
    if (!ReferencesOfflineDiscs(disc)) return;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrack* track = disc->NthTrack(i);
        if (!TrackDataIsOnAudioCD(track)) continue;
        UInt32 id = UInt32(track->GetTrackData()->GetDiscID());
        if (!Holds(ids, id)) ids.Add(&id);
    }
}

short UDisc::GetTracksToPreCache(CDisc* disc, short* tracks) {
    short count = 0;
    if (!disc) return count;
    if (disc->GetDiscType() == CCopyDisc::kDiscType) {
        auto* copy = dynamic_cast<CCopyDisc*>(disc);
        if (!copy) LException::Throw(kNilObjectErr);
        TDriver recorder = RecorderDriver();
        if (recorder.IsEmpty() || !(copy->GetDriver() == recorder)) return count;
        for (short i = 1; i <= disc->GetNumTracks() && count < CDisc::kMaxTracks; ++i)
            if (!disc->NthTrack(i)->GetTrackData()->HasBackingStore()) tracks[count++] = i;
    } else if (disc->GetDiscType() == CAudioDisc::kDiscType) {
        if (!dynamic_cast<CAudioDisc*>(disc)) LException::Throw(kNilObjectErr);
        TDriver recorder = RecorderDriver();
        if (recorder.IsEmpty()) return count;
        for (short i = 1; i <= disc->GetNumTracks() && count < CDisc::kMaxTracks; ++i) {
            auto* segment = dynamic_cast<CDataAudioDiscSegment*>(disc->NthTrack(i)->GetTrackData());
            if (segment && !segment->HasBackingStore() && SegmentDrive(*segment) == recorder)
                tracks[count++] = i;
        }
    }
    return count;
}

void UDisc::PreCache(CTrack* track, CProgressIndicator* indicator) {
    CTrackData* content = track->GetTrackData();
    Int64 length = Int64(track->GetSectorSize()) * Int64(track->GetNumSectors());
    auto file = std::make_unique<CPreCacheFile>(DiskCacheVolume(), length);
    UTrackWriter::WriteTrack(*track, *file, indicator);
    content->SetBackingStore(file.get());
    file.release();
}

bool UDisc::PreCache(CDisc* disc) {
    short tracks[CDisc::kMaxTracks];
    short count = GetTracksToPreCache(disc, tracks);
    if (count == 0) return false;
    Int64 bytes = 0;
    long sectors = 0;
    for (short i = 0; i < count; ++i) {
        CTrack* track = disc->NthTrack(tracks[i]);
        bytes += Int64(track->GetSectorSize()) * Int64(track->GetNumSectors());
        sectors += track->GetNumSectors();
    }
    if (DiskCacheFreeBytes() < bytes) LException::Throw(dskFulErr);
    CPreCacheFile::RemoveLeftovers(DiskCacheVolume());

    StCanFailAllocation canFail;
    CProgressDLOG dialog;
    dialog.OpenForWorker(TCFString(kWriteStrings, kPreCacheTitleItem), sectors);
    dialog.SetIndString(kProgressStrings, kPreparingItem);
    CThreadSafeProgressIndicator indicator(&dialog);
    StPreCaching reading(disc);
    // A source volume that stays mounted is undone like a failed copy.
    disc->PrepareToPreCache();
    for (short i = 0; i < count; ++i)
        PreCache(disc->NthTrack(tracks[i]), &indicator);
    reading.Done();
    return true;
}

bool UDisc::DiscIsPreCached(CDisc* disc) {
    if (!disc || disc->GetNumTracks() < 1) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        if (!disc->NthTrack(i)->GetTrackData()->HasBackingStore()) return false;
    return true;
}
