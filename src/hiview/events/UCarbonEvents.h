// Carbon events seen as the classic event records that older code reads.
#pragma once

#include "carbon/events/Events.h"
#include "src/hiview/events/TCarbonEvent.h"

class UCarbonEvents {
public:
    // A null event with the event's time in ticks, its mouse location (0,0
    // without one) and its modifiers; answers the status of reading the
    // modifiers.
    static OSStatus MakeOldEventRecord(const TCarbonEvent& event, EventRecord& record);
};
