// The interaction policy of a run with a display: a user sits before the
// screen, so alerts, sheets and modal dialogs are left up for the user to
// answer with the mouse and keys, and the program may ask while it answers
// another program's request. The GTK presenter installs it once it has the
// display; a headless run keeps the refusing default.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"

class DesktopPolicy : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& /*alert*/) override { return kAlertLeftToEvents; }
    bool AllowInteraction() override { return true; }
    OSStatus AnswerPassphrase(const PassphraseRequest& /*request*/, std::string& /*passphrase*/,
                              bool& /*remember*/) override {
        return kPassphraseLeftToEvents;
    }

    // Makes the one desktop policy the current one.
    static void Install();
};
