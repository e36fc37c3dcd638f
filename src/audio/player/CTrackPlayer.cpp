#include "src/audio/player/CTrackPlayer.h"

#include "src/audio/player/CSoundTrackData.h"

CTrackPlayer::CTrackPlayer(CTrack* track, ComponentRecord* component) : CCDSoundPlayer(nullptr, false, component) {
    SetTrack(track);
}

// The reader thread and the channel's callback call this object's virtual
// operations: they must be at rest before its type starts to unwind.
CTrackPlayer::~CTrackPlayer() {
    StopPlaying();
}

void CTrackPlayer::SetTrack(CTrack* track) {
    CSoundData* data = track ? new CSoundTrackData(track) : nullptr;
    fTrack = track;
    SetSoundData(data, true);
}
