// The application's messenger: the default messenger from start-up on, and
// the framework's error reporter. While an alert is up it keeps the
// program's periodic tasks running.
#pragma once

#include "src/foundation/messages/CMessenger.h"
#include "src/framework/core/CError.h"

class CTCLMessenger : public CMessenger, public CError {
public:
    // Becomes the default messenger and gError.
    CTCLMessenger();
    ~CTCLMessenger() override;

    // Null events reaching an alert give the periodic tasks their turn; what
    // they throw is dropped, so the alert stays up.
    void DoIdleEvent(EventRecord* event) override;
    // The message of item index of 'STR#' strList, from any thread; the
    // caller waits until it is dismissed.
    virtual void PostAlert(short strList, short index);
};
