// Holds one Carbon event for the lifetime of the holder and reads its typed
// parameters.
#pragma once

#include "carbon/events/CarbonEvents.h"

class TCarbonEvent {
public:
    explicit TCarbonEvent(EventRef event);
    ~TCarbonEvent();
    TCarbonEvent(const TCarbonEvent&) = delete;
    TCarbonEvent& operator=(const TCarbonEvent&) = delete;

    // Reads a 32-bit unsigned parameter; value stays as it was when the event
    // lacks it.
    OSStatus GetParameter(unsigned long name, unsigned long* value) const;

private:
    EventRef fEvent;
};
