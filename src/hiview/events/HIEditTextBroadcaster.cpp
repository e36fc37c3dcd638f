/*
 * Compares the view's text before and after the key is handled and broadcasts only on a
 * difference. The comparison works because the handler itself runs the rest of the chain in
 * between.
 */
#include "src/hiview/events/HIEditTextBroadcaster.h"

HIEditTextBroadcaster::HIEditTextBroadcaster(const CHIView& view, SInt32 message)
    : HIViewAttachment(view, kSignature), fMessage(message) {
    AddOneType(kEventClassTextInput, kEventTextInputUnicodeForKeyEvent);
}

OSStatus HIEditTextBroadcaster::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassTextInput || event.GetKind() != kEventTextInputUnicodeForKeyEvent)
        return eventNotHandledErr;
    CHIView view = GetView();
    TCFString before = view.GetDescriptor();
    // The next handlers do the typing here; their status is passed on unchanged.
    OSStatus status = CallNextEventHandler(callRef, event);
    if (fMessage != 0) {
        TCFString after = view.GetDescriptor();
        if (CFStringCompare(before.StringRef(), after.StringRef(), 0) != kCFCompareEqualTo) BroadcastMessage(fMessage, GetViewRef());
    }
    return status;
}
