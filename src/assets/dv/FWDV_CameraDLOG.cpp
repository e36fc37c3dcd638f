#include "src/assets/dv/FWDV_CameraDLOG.h"

#include "base/MacErrors.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/framework/core/CApplication.h"

#include <cstdio>
#include <thread>

namespace {

constexpr int kWind = 0xC4, kWindStop = 0x60;
SInt64 sPatienceMillis = 10000;

} // namespace

void FWDV_CameraDLOG::SetPatience(SInt64 milliseconds) { sPatienceMillis = milliseconds; }

void FWDV_CameraDLOG::ComputeState() {
    if (fError.GetError() == 0 && !fReader.IsOpen()) {
        int code = fReader.Open();
        if (code != 0) {
            fError.DoSetError(code);
            if (code == FWDV_Reader::kNoDVDevice) {
                fState = kNoCamera;
                fError.DoSetError(0, code);
                return;
            }
        }
    }
    if (fError.GetError() == 0 && fReader.IsOpen()) {
        if (fReader.DeviceGone()) {
            fReader.Close();
            fState = kNoCamera;
            return;
        }
        int code = fReader.AVCCommand(kWind, kWindStop, true, 0, nullptr, nullptr, false);
        if (code == FWDV_Reader::kTimedOut) {
            fReader.Close();
            fState = kNoCamera;
            return;
        }
        if (code == FWDV_Reader::kRejected) {
            fState = kRefusesTape;
            return;
        }
        if (code != 0) fError.DoSetError(code);
    }
    fState = fError.GetError() != 0 ? kError : kReady;
}

// The wait stands in for the check's window: every half second another look,
// the event loop running in between; SIGTERM and quit end it.
bool FWDV_CameraDLOG::DoIt() {
    ComputeState();
    if (fState != kNoCamera && fState != kRefusesTape) return fState == kReady;
    std::fprintf(stderr, "kavor: %s\n",
                 fState == kNoCamera ? "No camcorder answers. Connect the camcorder and switch it to play (VCR) mode."
                                     : "The camcorder refuses tape commands. Switch it to play (VCR) mode.");
    const LXTimeStamp giveUp = LXTimeStamp::FromNowMilliseconds(sPatienceMillis);
    while (fState == kNoCamera || fState == kRefusesTape) {
        if (LXTimeStamp::CurrentTime() >= giveUp || (gApplication && gApplication->IsTerminating())) {
            fError.DoSetError(userCanceledErr);
            break;
        }
        Dawdle();
    }
    return fState == kReady;
}

void FWDV_CameraDLOG::Dawdle() {
    FWDV_Reader::RunEventLoopOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (LXTimeStamp::CurrentTime() < fNextCheck) return;
    fNextCheck = LXTimeStamp::FromNowMilliseconds(500);
    ComputeState();
}

bool FWDV_CameraDLOG::Check(FWDV_Reader& reader, LXErrorMutex& error) {
    FWDV_CameraDLOG dialog(reader, error);
    return dialog.DoIt();
}
