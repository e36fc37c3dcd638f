// Tells its listeners ('clpW', with itself as parameter) whenever the view's
// position or clipping may have changed: the view or its superview moved or
// changed size or visibility, the nearest scrolling view around it scrolled,
// or the view went to another window.
#pragma once

#include "src/hiview/attachments/HIViewAttachment.h"
#include "src/hiview/events/LBroadcaster.h"

class HIClipWatcherAttachment : public HIViewAttachment, public LBroadcaster {
public:
    static constexpr SInt32 kClipChangedMessage = 'clpW';

    HIClipWatcherAttachment(const CHIView& view, OSType signature);

    // Moves the two outer handlers to the present superview and scrolling
    // view.
    void InstallClipWatcherHandlers();

protected:
    OSStatus ProcessOtherEvent(EventHandlerCallRef callRef, TCarbonEvent& event) override;
    virtual void ControlPositionOrClipChanged();
    virtual void OwningWindowChanged();

private:
    OSStatus HandleScrollingViewEvents(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleSuperviewEvents(EventHandlerCallRef callRef, EventRef event);
    OSStatus HandleOuterEvent(TEventHandler<HIClipWatcherAttachment>& handler, EventRef event);

    TEventHandler<HIClipWatcherAttachment> fScrollingViewHandler;
    TEventHandler<HIClipWatcherAttachment> fSuperviewHandler;
};
