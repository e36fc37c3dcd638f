/*
 * Claims clicks inside its bounds, beeps when tracking begins, and reports the event unhandled so
 * that other handlers still get it.
 */
#include "src/hiview/skin/Z6DisabilityView.h"

#include "carbon/processes/Sound.h"

Z6DisabilityView::~Z6DisabilityView() = default;

ControlPartCode Z6DisabilityView::HitTest(const CGPoint& point) {
    return CGRectContainsPoint(Bounds(), point) ? kOverlayPart : ControlPartCode(kControlNoPart);
}

OSStatus Z6DisabilityView::Track(TCarbonEvent&, ControlPartCode*) {
    SysBeep(7);
    return eventNotHandledErr;
}
