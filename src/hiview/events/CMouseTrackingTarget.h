// What a mouse-tracking attachment reports to: the mouse entering and
// leaving its region, and a chance to shape the region. The operations do
// nothing here.
#pragma once

#include "src/hiview/events/TCarbonEvent.h"

class StRegion;

class CMouseTrackingTarget {
public:
    virtual ~CMouseTrackingTarget() = default;

    virtual void HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event, void* data);
    virtual void HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event, void* data);
    virtual void GetMouseTrackingRgn(RgnHandle region, void* data);

    // Set, the target hears the mouse even while the window's covering view
    // is shown.
    bool GetPassThrough() const { return fPassThrough; }
    void SetPassThrough(bool passThrough) { fPassThrough = passThrough; }

private:
    bool fPassThrough = false;
};
