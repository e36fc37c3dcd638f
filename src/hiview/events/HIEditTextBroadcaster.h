// Tells the listeners of an edit view each time typing changes its text:
// the message, with the view as parameter. Keys that leave the text as it
// was (arrows, for one) tell nobody, and message 0 is never sent.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"
#include "src/hiview/events/LBroadcaster.h"

class HIEditTextBroadcaster : public HIViewAttachment, public LBroadcaster {
public:
    static constexpr OSType kSignature = 'edBc';

    // Attaches itself to the view, which deletes it.
    HIEditTextBroadcaster(const CHIView& view, SInt32 message);

    SInt32 GetMessage() const { return fMessage; }

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;

private:
    SInt32 fMessage;
};
