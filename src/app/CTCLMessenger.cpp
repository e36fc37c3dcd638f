#include "src/app/CTCLMessenger.h"

#include "src/foundation/core/LPeriodical.h"

namespace {

constexpr short kMessengerID = 128;
constexpr short kNotificationIconFamily = 128;

} // namespace

CTCLMessenger::CTCLMessenger() : CMessenger(kMessengerID, kNotificationIconFamily) {
    gError = this;
}

CTCLMessenger::~CTCLMessenger() {
    if (gError == this) gError = nullptr;
}

void CTCLMessenger::DoIdleEvent(EventRecord* event) {
    if (!event || event->what != nullEvent) return;
    try {
        LPeriodical::DevoteTimeToRepeaters(*event);
    } catch (...) {
        // The alert must not close because a task failed.
    }
}

void CTCLMessenger::PostAlert(short strList, short index) {
    PostMessage(strList, index);
}
