// An overlay over controls that are not to be used for now: a click on it
// only beeps.
#pragma once

#include "src/hiview/views/TViewPlus.h"

class Z6DisabilityView : public TViewPlus {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.Z6DisabilityView";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = '6DiS';

    using TViewPlus::TViewPlus;
    ~Z6DisabilityView() override;

    // The platform tracks a click only where the view answers a part, so the
    // whole overlay answers one.
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;

private:
    static constexpr ControlPartCode kOverlayPart = 1;
};
