// A periodic task of the class library: a repeater is given time on every
// pass of the event loop (DevoteTimeToRepeaters), an idler only when the
// loop is idle (DevoteTimeToIdlers). Main thread only.
#pragma once

#include "carbon/events/Events.h"

class LPeriodical {
public:
    LPeriodical() = default;
    virtual ~LPeriodical();
    LPeriodical(const LPeriodical&) = delete;
    LPeriodical& operator=(const LPeriodical&) = delete;

    virtual void SpendTime(const EventRecord& event) = 0;

    void StartRepeating();
    void StopRepeating();
    bool IsRepeating() const;
    void StartIdling();
    void StopIdling();
    bool IsIdling() const;

    static void DevoteTimeToRepeaters(const EventRecord& event);
    static void DevoteTimeToIdlers(const EventRecord& event);
};
