// The audio controller's preview player: playing, pausing and stopping a
// track, skipping and scanning across tracks, the player mark in the list,
// the play and pause buttons and the time display.
#include "src/app/controllers/CZ5UIControllerAudio.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/messages/CACurs.h"
#include "src/hiview/skin/Z6TimeDisplay.h"

namespace {
constexpr long kStartCursorPeriod = 60;
constexpr short kForward = 0, kBackward = 1;
} // namespace

CTrackPlayer* CZ5UIControllerAudio::NewPlayer() {
    return new CTrackPlayer(nullptr, nullptr);
}

// Searches by pointer and returns a number from 1, or 0 for a null track, a missing disc or a
// track that is not on the disc. SetPlayerMark is also given 0 when no row is to be marked.
short CZ5UIControllerAudio::GetTrackNumber(CTrack* track) const {
    CDisc* disc = GetDisc();
    if (!disc || !track) return 0;
    for (short n = 1; n <= disc->GetNumTracks(); ++n)
        if (disc->NthTrack(n) == track) return n;
    return 0;
}

short CZ5UIControllerAudio::GetPlayerTrackNumber() const {
    return fPlayer ? GetTrackNumber(fPlayer->GetTrack()) : 0;
}

Z6TimeDisplay* CZ5UIControllerAudio::GetZ6TimeDisplay() const {
    return GetDoc()->GetZ6TimeDisplay();
}

// track -1: the paused track when its row is still selected, else the first
// selected row; 0: the first track.
void CZ5UIControllerAudio::StartPlaying(short track, bool start, long position) {
    // With track 4 paused and its row 3 selected, -1 means 4; if only row 1 is selected, it means
    // 2. Should FirstSelectedRow give -1 for an empty selection, the sum is 0 and the first-track
    // case below takes over.
    if (track == -1) {
        short paused = fPlayer && fPlayer->IsPaused() ? GetPlayerTrackNumber() : short(0);
        CXAudioTrackList* list = GetTrackList();
        if (paused > 0 && list && list->IsSelected(Point{short(paused - 1), 0}))
            track = paused;
        else
            track = short(FirstSelectedRow() + 1);
    }
    bool anyTrack = track == 0;
    if (anyTrack) track = 1;
    CDisc* disc = GetDisc();
    if (!disc || track < 1 || track > disc->GetNumTracks()) return;
    // Resuming goes on from where the player paused, so position and start are ignored. A request
    // for the first track resumes whichever track is paused, while a numbered request resumes only
    // that very track.
    if (fPlayer && fPlayer->IsPaused() && (anyTrack || GetPlayerTrackNumber() == track)) {
        fPlayer->ResumePlaying();
        return;
    }
    // The player is made on first use, which is why the other methods test fPlayer before touching
    // it.
    if (!fPlayer) fPlayer.reset(NewPlayer());
    // The old track is stopped and the player given a turn before the new one is set; the position
    // follows SetTrack because it applies to the new track.
    fPlayer->StopPlaying();
    fPlayer->PlayerTime();
    CTrack* wanted = disc->NthTrack(track);
    if (CTrackData* content = wanted->GetTrackData()) content->BringOnline(nullptr);
    fPlayer->SetTrack(wanted);
    fPlayer->SetFramePosition(position);
    // Without start, the track is only made ready at the position, and the buttons and the mark
    // stay as they are.
    if (!start) return;
    if (gACurs) gACurs->StartSpinning(kStartCursorPeriod);
    fPlayer->StartPlaying();
    CACurs::StopSpinning();
    fPlayer->PlayerTime();
    ShowPlayButton(true);
    SetPlayerMark(track);
}

void CZ5UIControllerAudio::StopPlaying() {
    // Comes before the stop, while the player still reports its track and frame. Afterwards
    // UpdateTimeDisplay would take the track from the selection and the position as 0.
    UpdateTimeDisplay();
    if (!fPlayer) return;
    fPlayer->StopPlaying();
    SetPlayerMark(0);
}

void CZ5UIControllerAudio::PausePlaying() {
    if (!fPlayer) return;
    fPlayer->PausePlaying();
    // Only the mark goes; the player keeps its track and position, so that StartPlaying can resume
    // it.
    SetPlayerMark(0);
}

void CZ5UIControllerAudio::SpendTime(const EventRecord&) {
    if (GetTrackList()) PlayerTime();
}

// A track that ended goes on to the next, whose pause plays first.
void CZ5UIControllerAudio::PlayerTime() {
    // The idle step: it lets the player work, moves on when a track has ended, then brings
    // buttons, mark and time display into line with the player's state. Nothing of this happens
    // while the document is writing.
    if (GetDoc()->IsWriting()) return;
    if (fPlayer) {
        fPlayer->PlayerTime();
        if (fPlayer->DonePlaying()) {
            if (fShownTrack < CountTracks()) {
                // DoSkipTrack selects the next row and leaves its number in fShownTrack, which the
                // lines below then read. The check above ensures that there is a next track.
                DoSkipTrack(true);
                CDisc* disc = GetDisc();
                CTrack* next = disc ? disc->NthTrack(fShownTrack) : nullptr;
                long pause = next ? next->GetTrackPause() : 0;
                // A negative position lies before the track's first frame: with a pause of 150,
                // playing begins at -150.
                StartPlaying(fShownTrack, true, -pause);
            } else {
                StopPlaying();
            }
        }
    }
    AdjustPlayerButtons(false);
    bool playing = fPlayer && fPlayer->IsPlaying();
    SetPlayerMark(playing ? GetPlayerTrackNumber() : short(0));
    UpdateTimeDisplay();
}

void CZ5UIControllerAudio::AdjustPlayerButtons(bool force) {
    GetDoc()->EnableOrDisablePlayerButtons(CountTracks() > 0);
    bool playing = fPlayer && fPlayer->IsPlaying();
    // The buttons are switched only when playing has started or stopped since the last call, which
    // matters because this runs from idle time. With force they are set regardless.
    if (playing == fPlaying && !force) return;
    fPlaying = playing;
    if (!playing) SetPlayerMark(0);
    ShowPlayButton(playing);
}

void CZ5UIControllerAudio::ShowPlayButton(bool playing) {
    // The two controls get opposite values, so one of them is shown and the other hidden.
    GetDoc()->SetKavor6ControlVisible('6Ply', !playing);
    GetDoc()->SetKavor6ControlVisible('6Pau', playing);
}

void CZ5UIControllerAudio::SetPlayerMark(short track) {
    if (CXAudioTrackList* list = GetTrackList()) list->SetPlayerIcon(track);
}

// Sets fShownTrack and fShownPosition, which skipping and scanning build on, as well as the
// display itself. A playing track is shown as it is, a paused one as long as its row is selected,
// and otherwise the selection decides.
void CZ5UIControllerAudio::UpdateTimeDisplay() {
    short first = short(FirstSelectedRow() + 1);
    bool playing = fPlayer && fPlayer->IsPlaying();
    bool paused = fPlayer && fPlayer->IsPaused();
    if (playing || paused) {
        fShownTrack = GetPlayerTrackNumber();
        fShownPosition = fPlayer->GetFramePosition();
        CXAudioTrackList* list = GetTrackList();
        bool ownRowSelected = list && fShownTrack > 0 && list->IsSelected(Point{short(fShownTrack - 1), 0});
        // With track 2 paused and only row 4 selected, the display shows track 5 at position 0,
        // the track that StartPlaying(-1) would then choose.
        if (paused && !ownRowSelected && first > 0) {
            if (first != fShownTrack) fShownPosition = 0;
            fShownTrack = first;
        }
    } else {
        // With tracks but no selection this gives 1; an empty disc gives 0.
        fShownTrack = CountTracks() > 0 ? std::max<short>(first, 1) : short(0);
        fShownPosition = 0;
    }
    if (Z6TimeDisplay* display = GetZ6TimeDisplay()) display->UpdateDisplay(fShownTrack, fShownPosition);
}

// From track 3 of 5, forward goes to 4 and back to 2. When playing has passed kRestartFrames,
// going back returns to the start of 3 instead.
void CZ5UIControllerAudio::DoSkipTrack(bool next) {
    short count = CountTracks();
    // Also needed for the clamp below, whose upper bound must not be less than 1.
    if (count == 0) return;
    bool playing = fPlayer && fPlayer->IsPlaying();
    short shown = fShownTrack;
    short wanted;
    if (next)
        wanted = short(shown + 1);
    else if (playing && fPlayer->GetFramePosition() > kRestartFrames)
        wanted = shown;
    else
        wanted = short(shown - 1);
    wanted = std::clamp<short>(wanted, 1, count);
    // Skipping forward on the last track clamps to that same track, and it is then left playing
    // rather than started again.
    if (playing && !(wanted == shown && wanted == count && next)) StartPlaying(wanted, true, 0);
    SetPlayerMark(0);
    UpdateWindows();
    SelectRowAlone(short(wanted - 1));
    // PlayerTime and DoScan read the new track from here right after the call.
    fShownTrack = wanted;
}

// Only while playing: a scan off a track's end or start goes on in the
// track after or before it.
void CZ5UIControllerAudio::DoScan(bool forward) {
    if (!fPlayer || !fPlayer->IsPlaying()) return;
    fPlayer->PlayerTime();
    fPlayer->Scan(forward ? kForward : kBackward);
    long position = fPlayer->GetFramePosition();
    // The scan stayed within the track if it is still playing or its position lies strictly
    // between the ends. Otherwise it ran off one of them and the code below picks the neighbour.
    if (fPlayer->IsPlaying() || (position > 0 && position < fPlayer->GetNumFrames())) {
        UpdateTimeDisplay();
        return;
    }
    short player = GetPlayerTrackNumber();
    // There is no track beyond the first or the last, so the scan ends here and the buttons are
    // set again by force.
    if ((!forward && player <= 1) || (forward && player >= CountTracks())) {
        AdjustPlayerButtons(true);
    } else {
        // DoSkipTrack counts from fShownTrack, so it must hold the player's own track first. As
        // the player has stopped by now, going back moves one track rather than restarting this
        // one.
        fShownTrack = player;
        DoSkipTrack(forward);
        CDisc* disc = GetDisc();
        CTrack* track = disc ? disc->NthTrack(fShownTrack) : nullptr;
        // Going forward lands at the start of the next track; going back lands kScanBackLanding
        // sectors before the end of the previous one, so the scan continues in its direction.
        long landing = forward || !track ? 0 : track->GetNumSectors() - kScanBackLanding;
        StartPlaying(fShownTrack, true, landing);
        UpdateWindows();
    }
    UpdateTimeDisplay();
}
