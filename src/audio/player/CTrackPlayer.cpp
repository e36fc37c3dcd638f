#include "src/audio/player/CTrackPlayer.h"

#include "src/audio/player/CSoundTrackData.h"

CTrackPlayer::CTrackPlayer(CTrack* track, ComponentRecord* component) : CCDSoundPlayer(nullptr, false, component) {
    SetTrack(track);
}

void CTrackPlayer::SetTrack(CTrack* track) {
    CSoundData* data = track ? new CSoundTrackData(track) : nullptr;
    fTrack = track;
    SetSoundData(data, true);
}
