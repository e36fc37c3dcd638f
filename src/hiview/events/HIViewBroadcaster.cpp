/*
 * Turns a control hit, or another event type added later, into a broadcast of the view's value.
 */
#include "src/hiview/events/HIViewBroadcaster.h"

#include "src/foundation/core/Fail.h"

HIViewBroadcaster::HIViewBroadcaster(const CHIView& view, SInt32 message)
    : HIViewAttachment(view, kSignature), fMessage(message) {
    HIViewAttachment::AddOneType(kEventClassControl, kEventControlHit);
}

void HIViewBroadcaster::AddOneType(UInt32 eventClass, UInt32 eventKind) {
    FailOSErr(HIViewAttachment::AddOneType(eventClass, eventKind));
}

OSStatus HIViewBroadcaster::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent&) {
    SInt32 value = GetView().GetValue();
    // The parameter points at a local, so a listener must copy the value before it returns.
    BroadcastMessage(fMessage, &value);
    // Reporting the event as not handled lets the view's other handlers still receive it.
    return eventNotHandledErr;
}
