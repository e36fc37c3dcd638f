#include "src/hiview/attachments/CHIStaticTextClickerAttachment.h"

#include "src/foundation/core/Fail.h"

CHIStaticTextClickerAttachment::CHIStaticTextClickerAttachment(const CHIView& view)
    : HIViewAttachment(view, kSignature) {
    FailOSErr(AddOneType(kEventClassControl, kEventControlHitTest));
}

OSStatus CHIStaticTextClickerAttachment::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl || event.GetKind() != kEventControlHitTest) return eventNotHandledErr;
    CGPoint point{};
    event.GetParameter(kEventParamMouseLocation, &point);
    ControlPartCode part = kControlNoPart;
    if (CGRectContainsPoint(GetView().Bounds(), point)) part = kControlLabelPart;
    event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    return noErr;
}
