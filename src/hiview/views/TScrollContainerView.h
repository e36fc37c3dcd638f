// The one subview of a system scroll view: it answers the scroll view's
// questions and scroll requests for the view it holds (the most recently
// added subview) and draws the visible background. Changes to the held
// view's frame made by anyone but the container itself make the scroll view
// ask again, so its bar follows.
#pragma once

#include "src/hiview/events/LEventHandler.h"
#include "src/hiview/events/LListener.h"
#include "src/hiview/views/TContainerView.h"

class TScrollingView;

class TScrollContainerView : public TContainerView, public LListener {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TScrollContainerView";
    static constexpr OSType kKindSignature = 'Ostr';
    static constexpr OSType kKindCode = 'SCR0';
    static constexpr THIViewID kContainerID{'CONt', 0};
    // What the held view's broadcaster says when its frame changed.
    static constexpr SInt32 kSizeChangedMessage = 'SiZC';

    explicit TScrollContainerView(HIViewRef view);
    ~TScrollContainerView() override;

    void Draw(RgnHandle region, CGContextRef context) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;
    bool DragEnter(DragRef drag) override;
    bool DragWithin(DragRef drag) override;
    bool DragLeave(DragRef drag) override;
    OSStatus DragReceive(DragRef drag) override;
    void InitializeSelf(TCarbonEvent& event) override;
    bool CanReceiveDrags() override;

    virtual OSStatus ScrollableGetInfo(EventHandlerCallRef callRef, TCarbonEvent& event);
    virtual OSStatus ScrollableScrollTo(EventHandlerCallRef callRef, TCarbonEvent& event);
    virtual HISize GetScrollableImageSize();
    virtual HISize GetScrollableViewSize();
    virtual HISize GetScrollableLineSize();
    virtual HIPoint GetScrollableOrigin();
    // Retained copy; null when none is held.
    virtual CHIView GetScrollingSubView();
    virtual void ForgetScrollingSubView();
    virtual TScrollingView* GetScrollingViewObject();
    virtual OSStatus HandleScrollableEvent(EventHandlerCallRef callRef, EventRef event);
    void ListenToMessage(SInt32 message, void* param) override;

private:
    OSStatus HandleScrollableEventNotVirtual(EventHandlerCallRef callRef, EventRef event);
    OSStatus AdoptSubview(TCarbonEvent& event);
    OSStatus SubviewLeaving(TCarbonEvent& event);

    CHIView fScrollingSubView;
    bool fInScroll = false;
    TEventHandler<TScrollContainerView> fScrollHandler;
};
