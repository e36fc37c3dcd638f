/*
 * Runs a camcorder's controls and live preview over one open reader. The timer draws the preview
 * every 5 ms, while DawdleTime also asks the deck for its state, at most once in 200 ms, and shows
 * it on the buttons and in the widget. Drawing and state failures are parked in fError, because a
 * timer callback cannot throw; FlushErrors clears them after the adjustment.
 */
#include "src/assets/dv/FWDV_VirtualControlDialog.h"

#include "src/assets/dv/DVFrameParsing.h"
#include "src/assets/dv/FWDV_CameraDLOG.h"
#include "src/assets/dv/FWDV_VideoWidget.h"
#include "src/foundation/core/LException.h"

#include <new>

namespace {

constexpr EventTimerInterval kPeriod = 5 * kEventDurationMillisecond;
constexpr SInt64 kAdjustMillis = 200;
constexpr SInt32 kSilentStop = 1;

} // namespace

FWDV_VirtualControlDialog::FWDV_VirtualControlDialog(FWDV_VideoWidget* widget, FWDV_TransportConsole::Button* rewind,
                                                     FWDV_TransportConsole::Button* stop,
                                                     FWDV_TransportConsole::Button* play,
                                                     FWDV_TransportConsole::Button* fastForward)
    : fWidget(widget), fReader(widget), fConsole(rewind, stop, play, fastForward), fTransport(fReader),
      fNextAdjust(0) {
    if (fWidget) fWidget->SetReader(&fReader);
    static EventLoopTimerUPP routine = NewEventLoopTimerUPP(TimerStatic);
    if (!routine) LException::Throw(-108);
    // Stays 1 if the camera check fails, whatever the check left in fError.
    SInt32 code = kSilentStop;
    if (FWDV_CameraDLOG::Check(fReader, fError)) {
        code = 0;
        if (OSStatus status = InstallEventLoopTimer(GetMainEventLoop(), kPeriod, kPeriod, routine, this, &fTimer))
            code = status;
        if (code == 0) code = fReader.StartReading();
        if (code == 0) {
            // Reading has begun by now, so the first state shown comes from the deck, and an error
            // here still fails the construction.
            Adjust();
            code = fError.GetError();
        }
    }
    if (code != 0) {
        // A constructor that throws gets no destructor call, so without this the timer would go on
        // firing into freed memory.
        Teardown();
        LException::Throw(code);
    }
}

void FWDV_VirtualControlDialog::Teardown() {
    if (fWidget) fWidget->SetReader(nullptr);
    fReader.StopReading();
    if (fTimer) RemoveEventLoopTimer(fTimer);
    fTimer = nullptr;
    if (fReader.IsOpen()) fReader.Close();
}

// The tape is left stopped.
FWDV_VirtualControlDialog::~FWDV_VirtualControlDialog() {
    if (fWidget) fWidget->SetReader(nullptr);
    fWidget = nullptr;
    // Frames stop reaching the widget before the tape is halted, and the stop command goes out
    // while the reader is still open.
    fReader.SetReceiver(nullptr);
    if (fTimer) RemoveEventLoopTimer(fTimer);
    fTimer = nullptr;
    if (fReader.IsOpen()) {
        fConsole.AdjustState(FWDV_Transport::kStopped);
        fTransport.Set(FWDV_Transport::kStopped);
        fReader.Close();
    }
}

void FWDV_VirtualControlDialog::TimerStatic(EventLoopTimerRef, void* self) {
    static_cast<FWDV_VirtualControlDialog*>(self)->Timer();
}

void FWDV_VirtualControlDialog::Timer() {
    if (!fWidget) return;
    try {
        fWidget->BlitTime(LXTimeStamp::sNever);
    } catch (const std::bad_alloc&) {
        fError.DoSetError(-108);
    } catch (const LException& e) {
        // A frame that is not readable DV is passed over, so a damaged spot on the tape does not
        // count as a device error.
        if (e.GetErrorCode() != 0 && e.GetErrorCode() != kDVFormatErr) fError.DoSetError(e.GetErrorCode());
    }
}

void FWDV_VirtualControlDialog::DawdleTime() {
    Timer();
    if (LXTimeStamp::CurrentTime() < fNextAdjust) return;
    fNextAdjust = LXTimeStamp::FromNowMilliseconds(kAdjustMillis);
    FlushErrors(true);
}

void FWDV_VirtualControlDialog::Adjust() {
    if (fError.GetError() != 0) return;
    FWDV_Transport::State state = FWDV_Transport::kNoState;
    if (int code = fTransport.Get(state)) fError.DoSetError(code);
    if (fReader.IsOpen() && !fReader.DeviceGone()) {
        fConsole.AdjustState(state);
        if (fWidget) fWidget->SetTransportState(state);
    } else {
        fError.DoSetError(kSilentStop);
    }
}

// A failure pauses the console's updates for one period only.
void FWDV_VirtualControlDialog::FlushErrors(bool adjust) {
    if (adjust) Adjust();
    fError.DoSetError(0, fError.GetError());
}

void FWDV_VirtualControlDialog::DoButton(const FWDV_TransportConsole::ButtonCode& code) {
    FWDV_Transport::State state = fConsole.ButtonAction(code);
    fTransport.Set(state);
    if (fWidget) fWidget->SetTransportState(state);
    // The widget already has the wanted state; asking the deck now replaces it with the actual one
    // if the command did not take.
    FlushErrors(true);
}
