// The live preview of a camcorder: the receiver of a reader, it passes the
// frames to its converter and player while the tape plays, drops them
// otherwise, draws into the owner's pixels, and tells its listener after each
// drawing pass.
#pragma once

#include "src/assets/dv/FWDV_DVConverter.h"
#include "src/assets/dv/FWDV_Player.h"
#include "src/assets/dv/FWDV_Reader.h"

#include <deque>
#include <functional>

class FWDV_VideoWidget : public FWDV_Reader::Receiver {
public:
    static constexpr UInt32 kBlitMessage = 'blit';
    enum UnmuteMode : int { kNone = 0, kAtTime = 1, kWhenTapeAdvances = 2, kNextChance = 3 };

    FWDV_VideoWidget(const FWDV_Port& port, bool pal);
    ~FWDV_VideoWidget() override;

    bool ReceiveData(const unsigned char* data, int length) override;
    void SetTransportState(FWDV_Transport::State state) override;
    FWDV_Transport::State GetTransportState() override { return fState; }

    void IdleForward();
    void ReSync(bool flush);
    int BlitTime(const LXTimeStamp& deadline);
    int Unmute();
    void Suspend() { fPlayer.Suspend(); }
    void Resume() { fPlayer.Resume(); }
    void SetReader(FWDV_Reader* reader) { fReader = reader; }
    // Called with kBlitMessage after every drawing pass.
    void SetListener(std::function<void(UInt32)> listener) { fListener = std::move(listener); }
    long GetFramesShown() const { return fPlayer.GetPicturesShown(); }
    bool IsPAL() const { return fConverter.IsPAL(); }
    bool IsMuted() const { return fPlayer.IsMuted(); }
    UnmuteMode GetUnmuteMode() const { return fUnmuteMode; }

private:
    FWDV_DVConverter fConverter;
    FWDV_Player fPlayer;
    std::deque<FWDV_Converter::packet> fPackets;
    FWDV_Transport::State fState = FWDV_Transport::kNoState;
    FWDV_Reader* fReader = nullptr;
    UnmuteMode fUnmuteMode = kNone;
    LXTimeStamp fUnmuteTime;
    int fLastTimeCode = -1;
    std::function<void(UInt32)> fListener;
};
