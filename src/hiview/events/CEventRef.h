// Holds one event, retained, until another replaces it or the holder goes.
#pragma once

#include "carbon/events/CarbonEvents.h"

class CEventRef {
public:
    CEventRef() = default;
    ~CEventRef();
    CEventRef(const CEventRef&) = delete;
    CEventRef& operator=(const CEventRef&) = delete;

    void Set(EventRef event);
    EventRef Get() const { return fEvent; }

private:
    EventRef fEvent = nullptr;
};
