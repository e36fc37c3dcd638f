#include "src/framework/navigation/UNavServicesDialogs.h"

#include "src/framework/navigation/UDesktop.h"
#include "src/framework/navigation/UModalAlerts.h"

void UNavServicesDialogs::NavEventProc(NavEventCallbackMessage selector, NavCBRec* cb, void*) {
    if (selector != kNavCBEvent || !cb || !cb->eventData.event) return;
    try {
        UModalAlerts::ProcessModalEvent(*cb->eventData.event);
    } catch (...) {
        // Nothing may unwind through the system's dialog.
    }
}

UNavServicesDialogs::StDeactivateForDialog::StDeactivateForDialog() { UDesktop::Deactivate(); }

UNavServicesDialogs::StDeactivateForDialog::~StDeactivateForDialog() { UDesktop::Activate(); }
