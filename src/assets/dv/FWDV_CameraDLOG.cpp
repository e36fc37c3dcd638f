/*
 * Finds out whether a camera is ready by opening the reader and sending a stop command, and sorts
 * the outcome into ready, error or a reason to wait. DoIt tries once and returns at once unless
 * there is something to wait for. It then repeats ComputeState every half second, from the
 * dialog's Dawdle or from a plain loop when there is no application. The error mutex is shared
 * with the caller, and an error in it stops further attempts.
 */
#include "src/assets/dv/FWDV_CameraDLOG.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/hiview/nib/CNibDialog.h"

#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kWind = 0xC4, kWindStop = 0x60;
constexpr SInt64 kCheckMillis = 500;
constexpr long kCheckTicks = 30;
SInt64 sPatienceMillis = 10000;

std::string UTF8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(sizeof buffer - 1, buffer);
}

} // namespace

void FWDV_CameraDLOG::SetPatience(SInt64 milliseconds) { sPatienceMillis = milliseconds; }

// Can be called again and again: each call opens the reader only if it is closed, then tests the
// tape with a stop command. A camera that is gone or times out closes the reader, so that the next
// call opens it afresh.
void FWDV_CameraDLOG::ComputeState() {
    if (fError.GetError() == 0 && !fReader.IsOpen()) {
        int code = fReader.Open();
        if (code != 0) {
            fError.DoSetError(code);
            if (code == FWDV_Reader::kNoDVDevice) {
                fState = kNoCamera;
                // A missing camera is a reason to wait, not a failure. An error left here would
                // keep the next call from opening the reader.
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
            // The reader stays open, so the next look only repeats the command.
            fState = kRefusesTape;
            return;
        }
        if (code != 0) fError.DoSetError(code);
    }
    fState = fError.GetError() != 0 ? kError : kReady;
}

bool FWDV_CameraDLOG::NobodyAnswers() const { return CurrentInteractionPolicy().RefusesInteraction(); }

bool FWDV_CameraDLOG::DoIt() {
    ComputeState();
    if (!Waiting()) return fState == kReady;
    fNextCheck = LXTimeStamp::FromNowMilliseconds(kCheckMillis);
    fGiveUp = LXTimeStamp::FromNowMilliseconds(sPatienceMillis);
    if (gApplication)
        RunWindow();
    else
        WaitWithoutWindow();
    return fState == kReady;
}

// The window is made only when there is something to wait for: a ready
// camera, the usual case, shows nothing.
void FWDV_CameraDLOG::RunWindow() {
    INibDialogDirector(TCFString("Kavor"), TCFString("CamcorderCheck"), gApplication);
    ShowState();
    // Cancel counts only while still waiting. The give-up in LookAgain ends the dialog with the
    // same command and so leaves the same error.
    if (DoModalDialog(kOKCommand) == kCancelCommand && Waiting()) fError.DoSetError(userCanceledErr);
}

// Without the application (a tool, a test of the layer) there is no window
// to show, only the wait.
void FWDV_CameraDLOG::WaitWithoutWindow() {
    ShowState();
    while (Waiting()) {
        if (LXTimeStamp::CurrentTime() >= fGiveUp) {
            fError.DoSetError(userCanceledErr);
            return;
        }
        FWDV_Reader::RunEventLoopOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (LXTimeStamp::CurrentTime() < fNextCheck) continue;
        fNextCheck = LXTimeStamp::FromNowMilliseconds(kCheckMillis);
        ComputeState();
        ShowState();
    }
}

// Every change of the reason is also a line on stderr, as alerts are.
void FWDV_CameraDLOG::ShowState() {
    // Looks come twice a second, but a reason is shown and printed only when it differs from the
    // last one.
    if (!Waiting() || fState == fShownState) return;
    fShownState = fState;
    const OSType shown = fState == kNoCamera ? 'cNon' : 'cRef';
    const OSType hidden = fState == kNoCamera ? 'cRef' : 'cNon';
    if (CNibDialog* dialog = fWindow ? GetNibDialog() : nullptr) {
        CHIView text = dialog->FindHIViewByID(shown, 0, true);
        dialog->FindHIViewByID(hidden, 0, true).Hide();
        text.Show();
        std::fprintf(stderr, "kavor: %s\n", UTF8(text.GetStaticText()).c_str());
    } else {
        std::fprintf(stderr, "kavor: %s\n",
                     fState == kNoCamera ? "No camcorder answers. Connect the camcorder, turn it on and switch it "
                                           "to play (VCR) mode."
                                         : "The camcorder refuses tape commands. Switch it to play (VCR) mode.");
    }
}

void FWDV_CameraDLOG::LookAgain() {
    fNextCheck = LXTimeStamp::FromNowMilliseconds(kCheckMillis);
    ComputeState();
    if (!Waiting()) {
        // Closes the window for an error as well as for a ready camera; DoIt takes its answer from
        // fState, not from the command.
        EndDialog(kOKCommand, false);
        return;
    }
    ShowState();
    // Where a user can answer, the window waits without limit; the patience applies only where
    // nobody can.
    if (NobodyAnswers() && LXTimeStamp::CurrentTime() >= fGiveUp) EndDialog(kCancelCommand, false);
}

void FWDV_CameraDLOG::Dawdle(long* maxSleep) {
    if (LXTimeStamp::CurrentTime() >= fNextCheck) LookAgain();
    // 30 ticks are half a second, so a longer sleep cannot delay the next look by much more than
    // its interval.
    if (maxSleep && *maxSleep > kCheckTicks) *maxSleep = kCheckTicks;
    CNibDialogDirector::Dawdle(maxSleep);
}

bool FWDV_CameraDLOG::Check(FWDV_Reader& reader, LXErrorMutex& error) {
    auto dialog = std::make_unique<FWDV_CameraDLOG>(reader, error);
    return dialog->DoIt();
}
