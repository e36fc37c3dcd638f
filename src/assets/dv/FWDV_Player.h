// Paces a converter's pictures: each is shown when its time has come, counted
// from the first frame after a start, so that late pictures are dropped. The
// frames' sound plays on a sound channel as the frames come, unless muted or
// suspended; a flush silences what is still queued.
#pragma once

#include "src/assets/dv/FWDV_Converter.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "sound/Sound.h"

#include <atomic>
#include <deque>
#include <vector>

class FWDV_Player {
public:
    // 0: the owner draws by calling DoFrame.
    enum BlitMode : int { kOwnerDraws = 0 };

    FWDV_Player(FWDV_Converter& converter, BlitMode mode, SInt64 videoDelayNanos);
    virtual ~FWDV_Player();
    FWDV_Player(const FWDV_Player&) = delete;
    FWDV_Player& operator=(const FWDV_Player&) = delete;
    virtual void DrawOverlay() {}

    int ReceiveDataPacket(const FWDV_Converter::packet& data, FWDV_Converter::PacketKind kind);
    int DoFrame(const LXTimeStamp& deadline);
    BlitMode GetBlitMode() const { return fMode; }
    void ClearStarted() { fStarted = false; }
    long GetPicturesShown() const { return fShown; }
    void ResetPicturesShown() { fShown = 0; }
    void Suspend();
    void Resume() { fSuspended = false; }
    void Mute();
    void Unmute() { fMuted = false; }
    bool IsMuted() const { return fMuted || fSuspended; }
    // Drops the sound not yet heard.
    void FlushSound();

private:
    static void DrawOverlayStatic(void* self) { static_cast<FWDV_Player*>(self)->DrawOverlay(); }
    static void SoundPlayed(SndChannelPtr channel, SndCommand* command);
    void PlaySound(const FWDV_Converter::packet& data);
    bool OpenSound();
    void ReclaimPlayedSound();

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
    // Each queued buffer is a sound header with its samples; the channel's
    // callback counts those played, and the main thread frees them.
    SndChannelPtr fChannel = nullptr;
    bool fSoundFailed = false;
    std::deque<std::vector<UInt8>> fSoundBuffers;
    std::atomic<long> fSoundPlayed{0};
};
