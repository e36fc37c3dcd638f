/*
 * Throttles itself by the clock, so callers may call Step as often as they like. The time is noted
 * before the event is served, so a Step reached from within that event returns at once.
 */
#include "src/video/disc/CDVDEncodingPace.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/core/CApplication.h"

void CDVDEncodingPace::Step() {
    const UInt64 now = MicrosecondsNow();
    if (now - fLast < kIntervalMicroseconds) return;
    fLast = now;
    if (gApplication) gApplication->Process1Event();
    if (fIndicator) fIndicator->CheckCancelCondition();
    if (gApplication && gApplication->IsTerminating()) LException::Throw(userCanceledErr);
}
