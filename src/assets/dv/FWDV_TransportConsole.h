// Four transport buttons and the states they stand for: a press becomes the
// state to go to, and each state lights the buttons' icons.
#pragma once

#include "src/assets/dv/FWDV_Transport.h"

class FWDV_TransportConsole {
public:
    enum ButtonCode : int { kRewind = 1, kStop = 2, kPlayPause = 3, kFastForward = 4 };
    using IconCode = int;

    class Button {
    public:
        virtual ~Button() = default;
        virtual IconCode GetIcon() = 0;
        virtual void SetIcon(const IconCode& icon) = 0;
        virtual void SetActiveState(bool active) = 0;
    };

    FWDV_TransportConsole(Button* rewind, Button* stop, Button* play, Button* fastForward)
        : fRewind(rewind), fStop(stop), fPlay(play), fFastForward(fastForward) {}
    virtual ~FWDV_TransportConsole() = default;

    FWDV_Transport::State ButtonAction(const ButtonCode& code);
    void AdjustState(const FWDV_Transport::State& state);

private:
    Button* fRewind;
    Button* fStop;
    Button* fPlay;
    Button* fFastForward;
};
