// Keeps a classic control, embedded in a view, placed in its parent's
// coordinates: the system moves a control to the place it is given as if
// that were in the parent's coordinates, but the framework gives places in
// the window's.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"

class HICControlFixerAttachment : public HIViewAttachment {
public:
    static constexpr OSType kSignature = 'CcFx';

    explicit HICControlFixerAttachment(const CHIView& view);

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    bool fBusy = false;
};
