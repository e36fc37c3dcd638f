/*
 * Keeps the transport server on hold for an object's lifetime and checks whether a wait must end.
 */
#include "carbon/gtk/GtkHeldEvents.h"

#include "appleevents/QuitSignals.h"
#include "appleevents/TransportServer.h"
#include "carbon/events/Events.h"

GtkHeldEvents::GtkHeldEvents() { TransportServer::Hold(true); }

GtkHeldEvents::~GtkHeldEvents() { TransportServer::Hold(false); }

bool GtkHeldEvents::Interrupted() {
    EventRecord event{};
    // EventAvail leaves the event in the queue.
    return QuitSignals::Ending() || TransportServer::EventWaiting() || EventAvail(highLevelEventMask, &event);
}
