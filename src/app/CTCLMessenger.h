// The application's messenger: the default messenger from start-up on, and
// the framework's error reporter. While an alert is up the windows behind it
// keep redrawing and activating, and the program's periodic tasks keep
// running. Whether it may put an alert in front of the user is negotiated
// with the Apple Event Manager while a script is served or the program is
// behind another.
#pragma once

#include "src/foundation/messages/CMessenger.h"
#include "src/framework/core/CError.h"

class CTCLMessenger : public CMessenger, public CError {
public:
    // Becomes the default messenger and gError.
    CTCLMessenger();
    ~CTCLMessenger() override;

    // Update, activate and operating-system events reaching an alert go to
    // the switchboard, so the windows behind it redraw, activate and hear of
    // suspend and resume; other events are left to the alert.
    void DoUpdateEvent(EventRecord* event) override;
    // Null events reaching an alert are dispatched and give the periodic
    // tasks their turn; what they throw is dropped, so the alert stays up.
    void DoIdleEvent(EventRecord* event) override;
    // The flag the event loop keeps.
    bool InBackground() override;
    // True at once in front with no script served; otherwise the Apple Event
    // Manager decides, and a served script's interaction level has the last
    // word.
    bool RequestInteraction(unsigned char bringToFront, long timeout) override;
    // Whether an Apple event is being handled.
    bool HandlingAppleEvent() override;
    // The message of item index of 'STR#' strList, from any thread; the
    // caller waits until it is dismissed.
    virtual void PostAlert(short strList, short index);

    // The Apple Event Manager's idle procedure while it waits for leave to
    // interact: the switchboard handles the event, and the wait ends when
    // the switchboard says the user cancelled.
    static Boolean sAppleEventIdleProc(EventRecord* event, SInt32* sleep, RgnHandle* mouseRgn);
};
