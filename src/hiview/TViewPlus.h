// The base of the program's registered view classes: the kind given by the
// registrar, extra behaviours, the 'This' answer that leads from a view to its
// object, interception of clicks on subviews, notice of added subviews and
// visibility changes, mouse tracking through an attachment and a hook that
// draws over the subviews.
//
// Drag and drop (interface 1) stands on the framework's drop areas, which are
// not there yet: asking for it answers paramErr and changes nothing.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/hiview/CHIView.h"
#include "src/hiview/CMouseTrackingTarget.h"
#include "src/hiview/TEventHandler.h"
#include "src/hiview/TView.h"

class TViewPlus : public TView, public CMouseTrackingTarget {
public:
    // The control data that answers the object's address.
    static constexpr OSType kThisTag = 'This';
    static constexpr Interface kMouseTracking = 'MTrA';
    static constexpr Interface kPostDrawEnabler = 'PDrw';
    static constexpr THIViewID kPostDrawEnablerID{'PDrE', 'PDrE'};
    static constexpr UInt32 kDropCommand = 'V+Dp';

    explicit TViewPlus(HIViewRef view);
    ~TViewPlus() override;

    ControlKind GetKind() override;
    UInt32 GetBehaviors() override;
    OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) override;
    OSStatus Initialize(TCarbonEvent& event) override;
    OSStatus ActivateInterface(Interface interface) override;

    virtual void InitializeSelf(TCarbonEvent& event);
    // Only the post-draw enabler can be turned off; anything else is paramErr.
    virtual OSStatus DectivateInterface(Interface interface);
    virtual OSStatus HandleViewPlusEvents(EventHandlerCallRef callRef, TCarbonEvent& event);
    // A click on a subview, before the subview has it; the answer is not
    // used, the subview gets the click in any case.
    virtual OSStatus InterceptSubviewClick(EventHandlerCallRef callRef, TCarbonEvent& mouseEvent);
    virtual OSStatus AddedSubControl(EventHandlerCallRef callRef, TCarbonEvent& event);
    virtual OSStatus VisibilityChanged(EventHandlerCallRef callRef, TCarbonEvent& event);
    virtual bool ViewIsReallyVisible();
    // Takes effect only before the view's initialisation, when the system
    // reads the features.
    virtual void SetAdditionalBehaviors(UInt32 bits);
    virtual bool CanReceiveDrags();
    // Called by the post-draw enabler after the view and its subviews drew.
    virtual void PostDraw(RgnHandle region, CGContextRef context);
    virtual void DrawDragHilite(RgnHandle region, CGContextRef context);
    virtual void DrawDragInsertionMark(RgnHandle region, CGContextRef context, SInt32 mark);
    virtual CGPoint GetViewMouse();
    virtual CGPoint GlobalPointToView(Point globalPoint);

    void SetKind(OSType signature, OSType code);
    // A command event from this view to its own target, travelling up from
    // there unless handled.
    void SendCommand(UInt32 commandID);
    CHIView GetCHIView() const { return CHIView(GetViewRef()); }
    ThemeDrawState GetCurrentThemeDrawState() const;

    static OSStatus RegisterTViewPlusClass(CFStringRef classID, TViewConstructProc constructProc);
    static EventRef CreateInitializationEvent() { return TView::CreateInitializationEvent(); }

protected:
    bool IsDragHighlighted() const { return fDragHighlighted; }
    SInt32 GetInsertionMark() const { return fInsertionMark; }

private:
    OSStatus HandleViewPlusEventsNonVirtual(EventHandlerCallRef callRef, EventRef event);
    void InterceptClick(EventHandlerCallRef callRef, TCarbonEvent& event);
    void ForgetLastClick();
    void AddPostDrawEnabler();
    void KeepPostDrawEnablerInFront();

    OSType fKindSignature = 0;
    OSType fKindCode = 0;
    UInt32 fAdditionalBehaviors = 0;
    TEventHandler<TViewPlus> fHandler;
    bool fDragHighlighted = false;
    DragRef fCurrentDrag = nullptr;
    SInt32 fInsertionMark = 0;
    CVoidPtrArray fClicksInProgress{3};
    // Retained, so that a later event at the same address is not taken for it.
    EventRef fLastInterceptedClick = nullptr;
};
