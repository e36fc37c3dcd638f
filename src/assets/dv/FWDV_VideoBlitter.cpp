/*
 * Calls the widget's BlitTime from a repeating timer on the main event loop for as long as the
 * object lives.
 */
#include "src/assets/dv/FWDV_VideoBlitter.h"

#include "src/assets/dv/FWDV_VideoWidget.h"
#include "src/foundation/core/LException.h"

namespace {

constexpr EventTimerInterval kPeriod = 5 * kEventDurationMillisecond;

} // namespace

FWDV_VideoBlitter::FWDV_VideoBlitter(FWDV_VideoWidget* widget) : fWidget(widget) {
    // One routine serves all instances; the object itself travels as the timer's user data.
    static EventLoopTimerUPP routine = NewEventLoopTimerUPP(TimerStatic);
    if (!routine) LException::Throw(-108);
    if (OSStatus status = InstallEventLoopTimer(GetMainEventLoop(), kPeriod, kPeriod, routine, this, &fTimer))
        LException::Throw(status);
}

// The widget is forgotten first, so a firing that is due calls nothing.
FWDV_VideoBlitter::~FWDV_VideoBlitter() {
    fWidget = nullptr;
    if (fTimer) RemoveEventLoopTimer(fTimer);
}

void FWDV_VideoBlitter::TimerStatic(EventLoopTimerRef, void* self) { static_cast<FWDV_VideoBlitter*>(self)->Timer(); }

void FWDV_VideoBlitter::Timer() {
    if (!fWidget) return;
    // An exception must not leave through the event loop's C callback; the next firing draws
    // again.
    try {
        fWidget->BlitTime(LXTimeStamp::sNever);
    } catch (...) {
    }
}
