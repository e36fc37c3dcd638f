// The file dialog classes the framework's own dialogs build on: choosers
// (LFileChooser.h) and designators (LFileDesignator.h), and their standard
// event routine.
#pragma once

#include "carbon/navigation/Navigation.h"

namespace UNavServicesDialogs {
// Every dialog event goes to UModalAlerts::ProcessModalEvent.
void NavEventProc(NavEventCallbackMessage selector, NavCBRec* cb, void* callBackData);

// Keeps the program's desktop inactive while a dialog runs.
class StDeactivateForDialog {
public:
    StDeactivateForDialog();
    ~StDeactivateForDialog();
    StDeactivateForDialog(const StDeactivateForDialog&) = delete;
    StDeactivateForDialog& operator=(const StDeactivateForDialog&) = delete;
};

// Runs the dialog with the desktop inactive, takes its reply unless the user
// cancelled, and disposes of it. Whether the reply is valid; failures other
// than the user's cancel are thrown.
bool RunAndTakeReply(NavDialogRef dialog, NavReplyRecord* reply);
} // namespace UNavServicesDialogs
