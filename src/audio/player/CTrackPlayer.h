// The preview player of one track of the disc being made.
#pragma once

#include "src/audio/player/CCDSoundPlayer.h"

class CTrack;

class CTrackPlayer : public CCDSoundPlayer {
public:
    // Null track: no sound until SetTrack; null component: the default output.
    CTrackPlayer(CTrack* track, ComponentRecord* component);
    ~CTrackPlayer() override;

    // Stops, and plays the track's sound from now on (nothing for null).
    virtual void SetTrack(CTrack* track);
    virtual CTrack* GetTrack() { return fTrack; }

private:
    CTrack* fTrack = nullptr;
};
