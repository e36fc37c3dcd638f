// Tells a target when the mouse enters and leaves the view, through a
// tracking region of the view's window that follows the view's frame.
#pragma once

#include "src/hiview/events/CMouseTrackingTarget.h"
#include "src/hiview/attachments/HIClipWatcherAttachment.h"

class HIMouseTrackingAttachment : public HIClipWatcherAttachment {
public:
    static constexpr OSType kSignature = 'mTaT';

    HIMouseTrackingAttachment(const CHIView& view, CMouseTrackingTarget* target, void* data);
    // Lets the region go with the view.
    ~HIMouseTrackingAttachment() override;

    MouseTrackingRef GetTrackingRegion() const { return fTrackingRegion; }

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;
    void ControlPositionOrClipChanged() override;

    virtual void HandleMouseEntered(EventHandlerCallRef callRef, TCarbonEvent& event);
    virtual void HandleMouseExited(EventHandlerCallRef callRef, TCarbonEvent& event);
    // The view's frame, as the target shapes it.
    virtual void GetMouseTrackingRgn(RgnHandle region);

private:
    // While the window's covering view ('Melv' 0) is shown, nothing under it
    // hears the mouse.
    bool CoveredByWindow() const;

    CMouseTrackingTarget* fTarget;
    MouseTrackingRef fTrackingRegion = nullptr;
    void* fData;

    static SInt32 sRegionCounter;
};
