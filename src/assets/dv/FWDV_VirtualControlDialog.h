// The camcorder driven from the asset table: the console's four buttons, a
// transport over a reader of its own that feeds the preview widget, and the
// preview drawn from an event-loop timer. It has no window of its own.
#pragma once

#include "src/assets/dv/FWDV_CameraTransport.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "src/assets/dv/FWDV_TransportConsole.h"
#include "src/foundation/threads/LXErrorMutex.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include "carbon/events/CarbonEvents.h"

class FWDV_VideoWidget;

class FWDV_VirtualControlDialog {
public:
    // Throws the failure of the camera check (1 when no camera is ready).
    FWDV_VirtualControlDialog(FWDV_VideoWidget* widget, FWDV_TransportConsole::Button* rewind,
                              FWDV_TransportConsole::Button* stop, FWDV_TransportConsole::Button* play,
                              FWDV_TransportConsole::Button* fastForward);
    ~FWDV_VirtualControlDialog();
    FWDV_VirtualControlDialog(const FWDV_VirtualControlDialog&) = delete;
    FWDV_VirtualControlDialog& operator=(const FWDV_VirtualControlDialog&) = delete;

    void DoButton(const FWDV_TransportConsole::ButtonCode& code);
    void DawdleTime();
    void Adjust();
    void FlushErrors(bool adjust);
    FWDV_Transport& GetTransport() { return fTransport; }
    static void TimerStatic(EventLoopTimerRef timer, void* self);

private:
    void Timer();
    void Teardown();

    LXErrorMutex fError;
    FWDV_VideoWidget* fWidget;
    FWDV_Reader fReader;
    FWDV_TransportConsole fConsole;
    FWDV_CameraTransport fTransport;
    EventLoopTimerRef fTimer = nullptr;
    LXTimeStamp fNextAdjust;
};
