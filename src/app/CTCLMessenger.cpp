/*
 * Lets an alert share the event loop with the rest of the program and settles whether one may be
 * shown. Events reaching an alert go to the application's switchboard, and null events also run
 * the periodic tasks. The switchboard is looked up at each use, so before the application has one,
 * events are not dispatched and the idle procedure reports no cancel.
 */
#include "src/app/CTCLMessenger.h"

#include "src/foundation/core/LPeriodical.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/scripting/CAppleEvent.h"

namespace {

constexpr short kMessengerID = 128;
constexpr short kNotificationIconFamily = 128;

// The switchboard, once the application has made it.
CSwitchboard* Switchboard() {
    return gApplication ? gApplication->GetSwitchboard() : nullptr;
}

} // namespace

CTCLMessenger::CTCLMessenger() : CMessenger(kMessengerID, kNotificationIconFamily) {
    fIdleProc = &CTCLMessenger::sAppleEventIdleProc;
    gError = this;
}

CTCLMessenger::~CTCLMessenger() {
    // A reporter installed in gError after this one stays in place.
    if (gError == this) gError = nullptr;
}

void CTCLMessenger::DoUpdateEvent(EventRecord* event) {
    if (!event) return;
    if (event->what != updateEvt && event->what != activateEvt && event->what != osEvt) return;
    if (CSwitchboard* switchboard = Switchboard()) switchboard->DispatchEvent(event);
}

void CTCLMessenger::DoIdleEvent(EventRecord* event) {
    if (!event || event->what != nullEvent) return;
    try {
        // If the dispatch throws, the periodic tasks miss their turn for this event.
        if (CSwitchboard* switchboard = Switchboard()) switchboard->DispatchEvent(event);
        LPeriodical::DevoteTimeToRepeaters(*event);
    } catch (...) {
        // The alert must not close because a task failed.
    }
}

bool CTCLMessenger::InBackground() {
    return gInBackground;
}

bool CTCLMessenger::HandlingAppleEvent() {
    return CAppleEvent::currentEvent != nullptr;
}

bool CTCLMessenger::RequestInteraction(unsigned char bringToFront, long timeout) {
    if (!HandlingAppleEvent() && !InBackground()) return true;
    if (bringToFront) BringToFront();
    // The record can live on the stack because AEInteractWithUser returns only once the wait is
    // over. Without an icon suite the request stays null.
    NMRec notification{};
    NMRecPtr request = nullptr;
    if (fIconSuite) {
        notification.qType = nmType;
        notification.nmMark = 1;
        notification.nmIcon = fIconSuite;
        request = &notification;
    }
    // Any result but noErr refuses the alert, a timeout included.
    if (AEInteractWithUser(SInt32(timeout), request, fIdleProc) != noErr) return false;
    if (CAppleEvent* current = CAppleEvent::currentEvent) return current->InteractionPermitted(true);
    return true;
}

Boolean CTCLMessenger::sAppleEventIdleProc(EventRecord* event, SInt32* sleep, RgnHandle* mouseRgn) {
    CSwitchboard* switchboard = Switchboard();
    if (!switchboard) return false;
    // A long can be wider than SInt32, so the switchboard works on a local that is narrowed back
    // afterwards.
    long sleepTicks = *sleep;
    bool stop = switchboard->AppleEventIdle(event, &sleepTicks, mouseRgn);
    *sleep = SInt32(sleepTicks);
    return stop;
}

void CTCLMessenger::PostAlert(short strList, short index) {
    PostMessage(strList, index);
}
