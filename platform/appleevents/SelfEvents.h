// Standard events the program queues to itself, as the system does for the
// application menu's items and for a request to end: sent without waiting for
// a reply, so the event loop takes them at its next turn.
#pragma once

#include "appleevents/AppleEvents.h"

namespace appleevents {

// A core event (quit, preferences, ...) to this process; interaction is
// kAECanInteract or kAENeverInteract. Failures are dropped: there is nobody to
// tell.
void SendCoreEventToSelf(AEEventID eventID, AESendMode interaction);
// Any event of the program's own (a device change, ...) to this process.
void SendEventToSelf(AEEventClass eventClass, AEEventID eventID, AESendMode interaction);

} // namespace appleevents
