/*
 * Retains the new event before releasing the old one, so setting the event already held keeps it
 * alive.
 */
#include "src/hiview/events/CEventRef.h"

CEventRef::~CEventRef() { Set(nullptr); }

void CEventRef::Set(EventRef event) {
    if (event) RetainEvent(event);
    if (fEvent) ReleaseEvent(fEvent);
    fEvent = event;
}
