// Drives a preview widget's drawing from an event-loop timer every 5 ms.
#pragma once

#include "carbon/events/CarbonEvents.h"

class FWDV_VideoWidget;

class FWDV_VideoBlitter {
public:
    explicit FWDV_VideoBlitter(FWDV_VideoWidget* widget);
    ~FWDV_VideoBlitter();
    FWDV_VideoBlitter(const FWDV_VideoBlitter&) = delete;
    FWDV_VideoBlitter& operator=(const FWDV_VideoBlitter&) = delete;

    static void TimerStatic(EventLoopTimerRef timer, void* self);

private:
    void Timer();

    FWDV_VideoWidget* fWidget;
    EventLoopTimerRef fTimer = nullptr;
};
