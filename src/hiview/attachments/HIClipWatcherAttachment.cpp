#include "src/hiview/attachments/HIClipWatcherAttachment.h"


#include <iterator>

namespace {

constexpr EventTypeSpec kOuterEvents[] = {
    {kEventClassControl, kEventControlVisibilityChanged},
    {kEventClassControl, kEventControlDispose},
    {kEventClassControl, kEventControlBoundsChanged},
};

// The scrolling views are a registered class of their own.
bool IsScrollingView(const CHIView& view) {
    return HIObjectIsOfClass(view, CFSTR("com.ostrel.hif.TScrollingView"));
}

} // namespace

HIClipWatcherAttachment::HIClipWatcherAttachment(const CHIView& view, OSType signature)
    : HIViewAttachment(view, signature),
      fScrollingViewHandler(this, &HIClipWatcherAttachment::HandleScrollingViewEvents),
      fSuperviewHandler(this, &HIClipWatcherAttachment::HandleSuperviewEvents) {
    AddOneType(kEventClassControl, kEventControlBoundsChanged);
    AddOneType(kEventClassControl, kEventControlOwningWindowChanged);
    // Not virtual yet: subclasses finish their own set-up and call it again
    // when they need their part of it.
    HIClipWatcherAttachment::OwningWindowChanged();
}

void HIClipWatcherAttachment::InstallClipWatcherHandlers() {
    fSuperviewHandler.Remove();
    fScrollingViewHandler.Remove();
    CHIView superview = GetView().GetSuperview();
    if (superview.IsNull()) return;
    fSuperviewHandler.Install(superview.GetEventTarget(), std::size(kOuterEvents), kOuterEvents);
    for (CHIView ancestor = superview; !ancestor.IsNull(); ancestor = ancestor.GetSuperview()) {
        if (IsScrollingView(ancestor)) {
            fScrollingViewHandler.Install(ancestor.GetEventTarget(), std::size(kOuterEvents), kOuterEvents);
            break;
        }
    }
}

OSStatus HIClipWatcherAttachment::ProcessOtherEvent(EventHandlerCallRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
    if (event.GetKind() == kEventControlBoundsChanged)
        ControlPositionOrClipChanged();
    else if (event.GetKind() == kEventControlOwningWindowChanged)
        OwningWindowChanged();
    return eventNotHandledErr;
}

void HIClipWatcherAttachment::OwningWindowChanged() {
    InstallClipWatcherHandlers();
    ControlPositionOrClipChanged();
}

void HIClipWatcherAttachment::ControlPositionOrClipChanged() { BroadcastMessage(kClipChangedMessage, this); }

OSStatus HIClipWatcherAttachment::HandleScrollingViewEvents(EventHandlerCallRef, EventRef event) {
    return HandleOuterEvent(fScrollingViewHandler, event);
}

OSStatus HIClipWatcherAttachment::HandleSuperviewEvents(EventHandlerCallRef, EventRef event) {
    return HandleOuterEvent(fSuperviewHandler, event);
}

OSStatus HIClipWatcherAttachment::HandleOuterEvent(TEventHandler<HIClipWatcherAttachment>& handler,
                                                   EventRef eventRef) {
    TCarbonEvent event(eventRef);
    // The outer view is going, and its handlers with it.
    if (event.GetKind() == kEventControlDispose) handler.Remove();
    try {
        ControlPositionOrClipChanged();
    } catch (...) {
    }
    return eventNotHandledErr;
}
