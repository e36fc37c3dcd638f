#include "src/hiview/attachments/HICControlFixerAttachment.h"

HICControlFixerAttachment::HICControlFixerAttachment(const CHIView& view) : HIViewAttachment(view, kSignature) {
    AddOneType(kEventClassControl, kEventControlBoundsChanged);
}

OSStatus HICControlFixerAttachment::ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl || event.GetKind() != kEventControlBoundsChanged || fBusy)
        return eventNotHandledErr;
    // A change of size alone keeps the place the control has in its parent
    // already; only a new place comes in the window's coordinates.
    UInt32 attributes = 0;
    event.GetParameter(kEventParamAttributes, &attributes);
    if (!(attributes & kControlBoundsChangePositionChanged)) return eventNotHandledErr;
    fBusy = true;
    try {
        CallNextEventHandler(callRef, event);
        CHIView view = GetView();
        HIRect frame = view.Frame();
        HIViewConvertRect(&frame, CHIView::FindContentView(view.GetOwner()), view.GetSuperview());
        view.SetFrame(frame);
    } catch (...) {
    }
    fBusy = false;
    return eventNotHandledErr;
}
