// CDisc: pauses, post-gaps and joins between tracks, the disc's size and the
// check of that size against the medium.
#include "src/disc/CDisc.h"

#include "src/foundation/system/CPreferences.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/text/UFormatting.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/CRecorder.h"

#include <algorithm>

namespace {
constexpr short kFirstPauseAlert = 518;
constexpr short kDiscTooBigAlert = 511;
constexpr short kNKey = 0x2D;
constexpr short kDiscMessages = 202;
constexpr short kMediumUnreadableItem = 15;

bool IsAudio(CTrack* track) { return track->GetTrackType() == CTrack::kCDDA; }

// Held together, Option and N keep a lone track from getting its post-gap.
bool SkipLonePostGap() { return UEvents::OptionKeyIsDown() && UEvents::KeyIsDown(kNKey); }
} // namespace

Boolean CDisc::AdjustTrackPauses(unsigned char ask) {
    short count = GetNumTracks();
    if (count == 0) return false;
    long overhead = 0, minPause = 0;
    CRecorder::GetRecorderAudioTrackSpacing(this, &overhead, &minPause);

    Boolean changed = false;
    short firstAudio = short(count - GetNumAudioTracks() + 1);
    if (firstAudio <= count && NthTrack(firstAudio)->GetTrackPause() != kStandardPause) {
        if (ask && UMessenger::PresentAlert(kFirstPauseAlert, 2) != 1) LException::Throw(1);
        NthTrack(firstAudio)->SetTrackPause(kStandardPause);
        changed = true;
    }
    for (short i = 1; i <= count; ++i)
        LayOutTrack(i, minPause);
    return changed;
}

void CDisc::LayOutTrack(short i, long minPause) {
    short count = GetNumTracks();
    CTrack* track = NthTrack(i);
    long pause = track->GetTrackPause();
    if (minPause == 0 && pause <= 5) pause = 0;
    long before = pause, after = 0;
    if (!IsAudio(track)) {
        before = kStandardPause;
    } else if (minPause == kStandardPause) {
        if (i < count) after = NthTrack(i + 1)->GetTrackPause() - kStandardPause;
        if (i > 1) before = kStandardPause;
    } else {
        before = std::max(pause, minPause);
    }
    bool endsRun = i == count || NthTrack(i + 1)->GetTrackType() != track->GetTrackType();
    bool postGapWritten = track->SuppliesPostgapData() || (gRecorder && gRecorder->WritesPostGap());
    if (endsRun && !postGapWritten && (i < count || !IsAudio(track))) {
        after += kStandardPause;
        if (count == 1 && SkipLonePostGap()) after -= kStandardPause;
    }
    track->SplitPauses(before, after);
    if (IsAudio(track)) JoinAudioTracks(i, before, minPause);
}

// Audio tracks fade in and out, unless two of them run into each other with
// no pause between: then the sound flows on from one to the next.
void CDisc::JoinAudioTracks(short i, long before, long minPause) {
    auto* track = dynamic_cast<CCDDATrack*>(NthTrack(i));
    if (!track) return;
    track->SetFadeIn(true);
    track->SetFadeOut(true);
    if (i == 1 || minPause != 0) return;
    auto* previous = dynamic_cast<CCDDATrack*>(NthTrack(i - 1));
    if (!previous || (before != 0 && !track->HasPregapData())) return;
    if (previous->GetPauseAfterTrack() != 0) return;
    previous->SetFadeOut(false);
    track->SetFadeIn(false);
    previous->AdjustDABlocks(track);
}

long CDisc::TrackSpacing(CTrack* track, long dataOverhead, long dataMinPause, long audioOverhead,
                         long audioMinPause) {
    if (IsAudio(track)) return std::max(track->GetTrackPause(), audioMinPause) + audioOverhead;
    return std::max(track->GetTrackPause(), dataMinPause) + dataOverhead;
}

long CDisc::CalcDiscSize(bool withGaps, bool forNewSession) {
    long dataOverhead, dataMinPause, audioOverhead, audioMinPause;
    CRecorder::GetRecorderDataTrackSpacing(this, &dataOverhead, &dataMinPause);
    CRecorder::GetRecorderAudioTrackSpacing(this, &audioOverhead, &audioMinPause);

    short count = GetNumTracks();
    long size = 0;
    if (count != 1 || NthTrack(1)->GetNumSectors() != 0) {
        for (short i = 1; i <= count; ++i) {
            CTrack* track = NthTrack(i);
            size += std::max(track->GetNumSectors(), kMinTrackSectors);
            if (!withGaps) continue;
            size += TrackSpacing(track, dataOverhead, dataMinPause, audioOverhead, audioMinPause);
            if (i == 1) size -= kStandardPause;
            if (i > 1 && track->GetTrackType() != NthTrack(i - 1)->GetTrackType()) size += kModeChangeGap;
            if (i == count && !IsAudio(track)) size += kStandardPause;
        }
    }
    return ReferencedSize(size, withGaps, forNewSession);
}

// A referenced disc counts in full when it is written as part of this one; as
// a further session it costs its own size plus the session's lead-in and out.
long CDisc::ReferencedSize(long size, bool withGaps, bool forNewSession) {
    CDisc* other = fDiscReference ? fDiscReference->GetDisc() : nullptr;
    long otherSize = other ? other->CalcDiscSize(withGaps, false) : 0;
    if (otherSize == 0) return size;
    if (size <= 0 || !fAppend) return size + otherSize;
    return withGaps && forNewSession ? size + otherSize + kSessionOverhead : size;
}

long CDisc::CalcAudioSize(unsigned char withGaps) {
    long overhead, minPause;
    CRecorder::GetRecorderAudioTrackSpacing(this, &overhead, &minPause);
    long size = 0;
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrack* track = NthTrack(i);
        if (!IsAudio(track)) continue;
        size += std::max(track->GetNumSectors(), kMinTrackSectors);
        if (withGaps) size += std::max(track->GetTrackPause(), minPause) + overhead;
    }
    return size;
}

void CDisc::CalcTrackStarts(long* starts, long* lengths) {
    long overhead, minPause;
    CRecorder::GetRecorderDataTrackSpacing(this, &overhead, &minPause);
    long position = 0;
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrack* track = NthTrack(i);
        long length = std::max(track->GetNumSectors(), kMinTrackSectors);
        starts[i - 1] = position;
        lengths[i - 1] = length;
        position += length + std::max(track->GetTrackPause(), minPause) + overhead;
        if (i > 1 && track->GetTrackType() != NthTrack(i - 1)->GetTrackType()) position += kModeChangeGap;
    }
}

// 0: does not fit, or the medium could not be asked; 1: fits; 2: fits with
// room left for a further session.
short CDisc::CheckDiscSize(unsigned char showAlert) {
    if (!gRecorder) return 0;
    Boolean dvd = gRecorder->IsDVDMedia();
    long needed = CalcDiscSize(!dvd, true);
    long free = 0;
    OSErr err = noErr;
    bool highQuality = !dvd && IsAudioDisc() && gPrefs && gPrefs->GetPreferDAO() && GetUseHQAudio() &&
                       gRecorder->HasHighQualityAudio(&free, nullptr);
    if (!highQuality) err = gRecorder->GetFreeSpace(&free);
    if (!err && !gRecorder->IsDriveless() && gRecorder->IsNewDisc() && gPrefs) {
        if (dvd)
            gPrefs->SetFillIndicatorDVDSectors(free);
        else
            gPrefs->SetFillIndicatorCDSectors(free);
    }
    if (err) {
        gRecorder->ReportSenseData();
        UMessenger::PostMessage(kDiscMessages, kMediumUnreadableItem);
        return 0;
    }
    if (needed > free) {
        if (showAlert) ShowDiscTooBig(needed, free);
        return 0;
    }
    return needed + kFurtherSessionRoom < free && GetNumTracks() < kMaxTracks ? 2 : 1;
}

void CDisc::ShowDiscTooBig(long needed, long free) {
    bool audio = IsAudioDisc();
    auto asText = [audio](long sectors) {
        if (audio) return SectorsToDiscLocation(sectors, true);
        return BytesToSmartMBString(Int64(sectors) * Int64(2048), true);
    };
    UMessenger::ParamText(TCFString::Int(needed), asText(needed), TCFString::Int(free), asText(free));
    UMessenger::PresentAlert(kDiscTooBigAlert, 0);
}
