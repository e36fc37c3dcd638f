/*
 * Ties an object's life and lookup to a view through one Carbon event handler. ProcessEvent deals
 * with disposal and the signature query itself and passes the rest to the subclass's
 * ProcessOtherEvent. The static lookup sends that query to the view, and the attachment whose
 * signature matches answers with its own address.
 */
#include "src/hiview/attachments/HIViewAttachment.h"

#include "src/hiview/events/HIViewEvents.h"

HIViewAttachment::HIViewAttachment(const CHIView& view, OSType signature)
    : fView(view.Get()), fHandler(this, &HIViewAttachment::ProcessEvent), fSignature(signature) {
    if (fHandler.Install(HIObjectGetEventTarget(fView), kEventClassControl, kEventControlDispose) == noErr)
        fHandler.AddOneType(kEventClassKavor, kEventKavorThis);
}

HIViewAttachment::~HIViewAttachment() = default;

OSStatus HIViewAttachment::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

OSStatus HIViewAttachment::ProcessEvent(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    // The delete below ends this object, so after it only locals and constants may be used.
    if (event.GetClass() == kEventClassControl && event.GetKind() == kEventControlDispose) {
        ControlRef disposed = nullptr;
        event.GetParameter(kEventParamDirectObject, &disposed);
        // Others on this target still want the event.
        if (disposed == fView) delete this;
        return eventNotHandledErr;
    }
    if (event.GetClass() == kEventClassKavor && event.GetKind() == kEventKavorThis) {
        UInt32 signature = 0;
        event.GetParameter(kEventParamSignature, &signature);
        // Several attachments can share a view; declining lets the query go on to the next
        // handler, while noErr ends the search.
        if (signature != fSignature) return eventNotHandledErr;
        HIViewAttachment* self = this;
        event.SetParameter(kEventParamThis, typeThis, sizeof self, &self);
        return noErr;
    }
    // Exceptions must not escape into the Carbon dispatcher that called this handler.
    try {
        return ProcessOtherEvent(callRef, event);
    } catch (...) {
        return eventNotHandledErr;
    }
}

HIViewAttachment* HIViewAttachment::GetHIViewAttachmentFromControlBySignature(const CHIView& view,
                                                                                OSType signature) {
    if (!view.Get()) return nullptr;
    TCarbonEvent query(kEventClassKavor, kEventKavorThis);
    if (!query.GetEventRef()) return nullptr;
    query.SetParameter(kEventParamSignature, UInt32(signature));
    if (SendEventToEventTargetWithOptions(query, view.GetEventTarget(), kEventTargetDontPropagate) != noErr)
        return nullptr;
    HIViewAttachment* found = nullptr;
    // The reply carries a base pointer, so callers use dynamic_cast to reach their own class.
    query.GetParameter(kEventParamThis, typeThis, sizeof found, &found);
    return found;
}
