/*
 * Queues incoming DV packets and hands them to the player while the deck plays. ReceiveData and
 * BlitTime both drain the queue through IdleForward, which also gives Unmute its chance to run.
 * When the deck changes state, SetTransportState empties the old state's packets and chooses when
 * sound may return.
 */
#include "src/assets/dv/FWDV_VideoWidget.h"

#include "src/foundation/core/LException.h"

namespace {

constexpr SInt64 kVideoDelayNanos = 200000000;
constexpr SInt64 kUnmuteDelayMillis = 1000;

bool Feeding(FWDV_Transport::State state) {
    return state == FWDV_Transport::kPlaying || state == FWDV_Transport::kPlayingFastForward ||
           state == FWDV_Transport::kPlayingReverse;
}

} // namespace

// fConverter goes into fPlayer, so it must stay declared first in the class.
FWDV_VideoWidget::FWDV_VideoWidget(const FWDV_Port& port, bool pal)
    : fConverter(port, pal), fPlayer(fConverter, FWDV_Player::kOwnerDraws, kVideoDelayNanos) {}

FWDV_VideoWidget::~FWDV_VideoWidget() { fPackets.clear(); }

bool FWDV_VideoWidget::ReceiveData(const unsigned char* data, int length) {
    fPackets.push_back(FWDV_Converter::AllocatePacket(data, length));
    IdleForward();
    return true;
}

// Pictures of a tape that pauses or winds are dropped, and timing starts
// again with the next play.
void FWDV_VideoWidget::IdleForward() {
    Unmute();
    while (!fPackets.empty()) {
        FWDV_Converter::packet data = fPackets.front();
        // Taken off the queue before it is played, so a packet that throws is not tried again on
        // the next pass.
        fPackets.pop_front();
        if (Feeding(fState)) {
            if (int code = fPlayer.ReceiveDataPacket(data, FWDV_Converter::kBoth)) LException::Throw(code);
        } else {
            fPlayer.ClearStarted();
            fConverter.Flush();
        }
    }
}

int FWDV_VideoWidget::BlitTime(const LXTimeStamp& deadline) {
    IdleForward();
    int result = fPlayer.GetBlitMode() == FWDV_Player::kOwnerDraws ? fPlayer.DoFrame(deadline) : -50;
    if (fListener) fListener(kBlitMessage);
    return result;
}

void FWDV_VideoWidget::ReSync(bool flush) {
    if (flush) {
        fPackets.clear();
        fConverter.Flush();
        fPlayer.FlushSound();
    }
    fPlayer.ClearStarted();
}

void FWDV_VideoWidget::SetTransportState(FWDV_Transport::State state) {
    // A caller that polls may repeat the same state; without this return each poll would flush the
    // queue and the sound.
    if (state == fState) return;
    if (fState == FWDV_Transport::kStopped && state == FWDV_Transport::kPlaying) fPlayer.ResetPicturesShown();
    if (state == FWDV_Transport::kPlaying) {
        if (fState == FWDV_Transport::kPlayingFastForward) {
            fUnmuteMode = kAtTime;
            fUnmuteTime = LXTimeStamp::FromNowMilliseconds(kUnmuteDelayMillis);
        } else if (fState == FWDV_Transport::kPlayingReverse) {
            fUnmuteMode = kWhenTapeAdvances;
            fLastTimeCode = -1;
        } else {
            fUnmuteMode = kNextChance;
        }
    } else {
        fUnmuteMode = kNone;
        fPlayer.Mute();
    }
    fState = state;
    ReSync(true);
}

int FWDV_VideoWidget::Unmute() {
    switch (fUnmuteMode) {
    case kAtTime:
        if (LXTimeStamp::CurrentTime() >= fUnmuteTime) {
            fPlayer.Unmute();
            fUnmuteMode = kNone;
        }
        break;
    case kNextChance:
        fPlayer.Unmute();
        fUnmuteMode = kNone;
        break;
    case kWhenTapeAdvances: {
        int code = fReader ? fReader->AVCGetCurrentTrackNumber() : -1;
        // After reverse play the tape counter has to rise first. The starting value -1 makes the
        // first reading a mere reference: readings of 40, 39 and 40 store 40, then 39, then find
        // 39 < 40 and begin the one-second wait. With no reader the code stays -1 and the sound
        // stays off.
        if (fLastTimeCode >= 0 && fLastTimeCode < code) {
            fUnmuteMode = kAtTime;
            fUnmuteTime = LXTimeStamp::FromNowMilliseconds(kUnmuteDelayMillis);
        } else {
            fLastTimeCode = code;
        }
        break;
    }
    case kNone:
        break;
    }
    return 0;
}
