// Paces a converter's pictures: each is shown when its time has come, counted
// from the first frame after a start, so that late pictures are dropped.
#pragma once

#include "src/assets/dv/FWDV_Converter.h"
#include "src/foundation/threads/LXTimeStamp.h"

class FWDV_Player {
public:
    // 0: the owner draws by calling DoFrame.
    enum BlitMode : int { kOwnerDraws = 0 };

    FWDV_Player(FWDV_Converter& converter, BlitMode mode, SInt64 videoDelayNanos);
    virtual ~FWDV_Player() = default;
    virtual void DrawOverlay() {}

    int ReceiveDataPacket(const FWDV_Converter::packet& data, FWDV_Converter::PacketKind kind);
    int DoFrame(const LXTimeStamp& deadline);
    BlitMode GetBlitMode() const { return fMode; }
    void ClearStarted() { fStarted = false; }
    long GetPicturesShown() const { return fShown; }
    void ResetPicturesShown() { fShown = 0; }
    // The preview's sound is not played; the flags say whether it would be.
    void Suspend() { fSuspended = true; }
    void Resume() { fSuspended = false; }
    void Mute() { fMuted = true; }
    void Unmute() { fMuted = false; }
    bool IsMuted() const { return fMuted || fSuspended; }

private:
    static void DrawOverlayStatic(void* self) { static_cast<FWDV_Player*>(self)->DrawOverlay(); }

    FWDV_Converter& fConverter;
    int fStatus = 0;
    long fShown = 0;
    SInt64 fVideoDelay;
    SInt64 fLatency = 10000000;
    LXTimeStamp fVideoStart;
    bool fStarted = false;
    BlitMode fMode;
    bool fSuspended = false;
    bool fMuted = false;
};
