#include "src/assets/dv/FWDV_Player.h"

FWDV_Player::FWDV_Player(FWDV_Converter& converter, BlitMode mode, SInt64 videoDelayNanos)
    : fConverter(converter), fVideoDelay(videoDelayNanos),
      fVideoStart(LXTimeStamp::CurrentTime().Nanos() + videoDelayNanos), fMode(mode) {}

// The first frame after a start sets the time from which pictures are due.
int FWDV_Player::ReceiveDataPacket(const FWDV_Converter::packet& data, FWDV_Converter::PacketKind kind) {
    if (fStatus != 0) return fStatus;
    if (!fStarted) {
        fVideoStart = LXTimeStamp(LXTimeStamp::CurrentTime().Nanos() + fVideoDelay);
        fConverter.ResetClocks(true);
        fStarted = true;
    }
    return fConverter.EnqueueDataPacket(data, kind);
}

int FWDV_Player::DoFrame(const LXTimeStamp& deadline) {
    const double due = double(LXTimeStamp::CurrentTime().Nanos() - fLatency - fVideoStart.Nanos()) / 1e9;
    int result = fConverter.DequeueVideoFrame(0, due, 3, deadline, DrawOverlayStatic, this);
    if (result == 1) ++fShown;
    return result;
}
