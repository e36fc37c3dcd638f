/*
 * Gives the tracking target its default answers: nothing on entering or leaving, and the region
 * left as it was.
 */
#include "src/hiview/events/CMouseTrackingTarget.h"

void CMouseTrackingTarget::HandleMouseEntered(EventHandlerCallRef, TCarbonEvent&, void*) {}

void CMouseTrackingTarget::HandleMouseExited(EventHandlerCallRef, TCarbonEvent&, void*) {}

void CMouseTrackingTarget::GetMouseTrackingRgn(RgnHandle, void*) {}
