// The transport of a tape deck: its states, and getting and setting them.
#pragma once

class FWDV_Transport {
public:
    enum State : int {
        kNoState = 0,
        kOtherMode = 1,
        kStopped = 2,
        kPlaying = 3,
        kPaused = 4,
        kWindingForward = 5,
        kRewinding = 6,
        kPlayingFastForward = 7,
        kPlayingReverse = 8,
    };

    virtual ~FWDV_Transport() = default;
    virtual int Get(State& state) = 0;
    virtual int Set(State state) = 0;
};
