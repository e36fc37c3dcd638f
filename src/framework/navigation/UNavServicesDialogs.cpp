/*
 * Runs a created dialog to its end and takes its reply, while NavEventProc passes the events that
 * arrive meanwhile to UModalAlerts.
 */
#include "src/framework/navigation/UNavServicesDialogs.h"

#include "src/foundation/core/LException.h"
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

bool UNavServicesDialogs::RunAndTakeReply(NavDialogRef dialog, NavReplyRecord* reply) {
    OSStatus status = noErr;
    {
        // The inner scope activates the desktop again before the reply is taken or a failure
        // thrown.
        StDeactivateForDialog deactivated;
        status = NavDialogRun(dialog);
    }
    // A cancel writes no reply: the result is then the validRecord the caller left there.
    if (status == noErr && NavDialogGetUserAction(dialog) != kNavUserActionCancel)
        status = NavDialogGetReply(dialog, reply);
    // Disposed of before the throw, so a failure doesn't leak the dialog.
    NavDialogDispose(dialog);
    if (status != noErr && status != userCanceledErr) LException::Throw(status);
    return reply->validRecord;
}
