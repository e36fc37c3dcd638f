/*
 * Translates button presses into deck states and deck states into icons. The icons are the memory
 * between the two: ButtonAction decides by the icons that AdjustState last set, so AdjustState has
 * to follow a change of state before the next press is judged.
 */
#include "src/assets/dv/FWDV_TransportConsole.h"

using State = FWDV_Transport::State;

// A lit wind button stops the winding; a lit cue or review button returns to
// normal play.
State FWDV_TransportConsole::ButtonAction(const ButtonCode& code) {
    // Icon 9 means stopped or winding, where the side buttons wind. With the tape playing or
    // paused they cue or review instead: from kPlaying, Rewind finds icon 3 and gives
    // kPlayingReverse; once that is shown, icon 2 leads back to kPlaying.
    const bool still = fPlay->GetIcon() == 9;
    switch (code) {
    case kRewind:
        if (still) return fRewind->GetIcon() == 2 ? FWDV_Transport::kStopped : FWDV_Transport::kRewinding;
        return fRewind->GetIcon() == 2 ? FWDV_Transport::kPlaying : FWDV_Transport::kPlayingReverse;
    case kStop:
        return FWDV_Transport::kStopped;
    case kPlayPause:
        // Icon 7 also stands during fast and reverse play, so a press there pauses.
        return fPlay->GetIcon() == 7 ? FWDV_Transport::kPaused : FWDV_Transport::kPlaying;
    case kFastForward:
        if (still) return fFastForward->GetIcon() == 11 ? FWDV_Transport::kStopped : FWDV_Transport::kWindingForward;
        return fFastForward->GetIcon() == 11 ? FWDV_Transport::kPlaying : FWDV_Transport::kPlayingFastForward;
    }
    return FWDV_Transport::kNoState;
}

void FWDV_TransportConsole::AdjustState(const State& state) {
    Button* buttons[] = {fRewind, fStop, fPlay, fFastForward};
    if (state == FWDV_Transport::kNoState || state == FWDV_Transport::kOtherMode) {
        fPlay->SetIcon(6);
        fFastForward->SetIcon(10);
        fRewind->SetIcon(1);
        fStop->SetIcon(4);
        for (Button* button : buttons) button->SetActiveState(false);
        return;
    }
    for (Button* button : buttons) button->SetActiveState(true);
    fStop->SetIcon(5);
    if (state == FWDV_Transport::kPaused) fPlay->SetIcon(8);
    else if (state == FWDV_Transport::kPlaying || state == FWDV_Transport::kPlayingFastForward ||
             state == FWDV_Transport::kPlayingReverse)
        fPlay->SetIcon(7);
    else fPlay->SetIcon(9);
    bool forwardLit = state == FWDV_Transport::kWindingForward || state == FWDV_Transport::kPlayingFastForward;
    fFastForward->SetIcon(forwardLit ? 11 : 12);
    bool rewindLit = state == FWDV_Transport::kRewinding || state == FWDV_Transport::kPlayingReverse;
    fRewind->SetIcon(rewindLit ? 2 : 3);
}
