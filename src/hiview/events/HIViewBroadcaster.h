// Tells the listeners of a view each time it is hit, or one of the other
// events added receives it: the message, with a pointer to the view's
// current value as parameter. The view's own handling goes on.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"
#include "src/hiview/events/LBroadcaster.h"

class HIViewBroadcaster : public HIViewAttachment, public LBroadcaster {
public:
    static constexpr OSType kSignature = 'vwBc';

    // Attaches itself to the view, which deletes it.
    HIViewBroadcaster(const CHIView& view, SInt32 message);

    // One more event that broadcasts; a failure is thrown.
    virtual void AddOneType(UInt32 eventClass, UInt32 eventKind);

    SInt32 GetMessage() const { return fMessage; }

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    SInt32 fMessage;
};
