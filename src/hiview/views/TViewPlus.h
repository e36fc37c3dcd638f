// The base of the program's registered view classes: the kind given by the
// registrar, extra behaviours, the 'This' answer that leads from a view to its
// object, interception of clicks on subviews, notice of added subviews and
// visibility changes, mouse tracking through an attachment and a hook that
// draws over the subviews.
//
// With drag and drop turned on (interface 1) the view is one of the
// framework's drop areas: a drag it accepts is hilited with a band inside its
// bounds, an insertion mark follows the mouse, and a drop reaches the window
// as the command 'V+Dp' carrying the drop's data, unless the view takes it.
#pragma once

#include "carbon/drawing/Appearance.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/drag/CAutoScrollArea.h"
#include "src/framework/drag/CDropArea.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/events/CMouseTrackingTarget.h"
#include "src/hiview/events/TEventHandler.h"
#include "src/hiview/views/TView.h"

class TViewPlus : public TView, public CMouseTrackingTarget, public CDropArea, public CAutoScrollArea {
public:
    // The control data that answers the object's address.
    static constexpr OSType kThisTag = 'This';
    static constexpr Interface kMouseTracking = 'MTrA';
    static constexpr Interface kPostDrawEnabler = 'PDrw';
    static constexpr THIViewID kPostDrawEnablerID{'PDrE', 'PDrE'};
    static constexpr UInt32 kDropCommand = 'V+Dp';
    // The parameters of the drop command: the view's object and the drop.
    static constexpr EventParamName kViewParam = 'Vew+';
    static constexpr EventParamType kViewParamType = 'Vew,';
    static constexpr EventParamName kDropDataParam = 'DpDt';
    static constexpr EventParamType kDropDataParamType = 'DpDu';

    explicit TViewPlus(HIViewRef view);
    ~TViewPlus() override;

    ControlKind GetKind() override;
    UInt32 GetBehaviors() override;
    OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) override;
    OSStatus Initialize(TCarbonEvent& event) override;
    OSStatus ActivateInterface(Interface interface) override;
    bool DragEnter(DragRef drag) override;
    bool DragWithin(DragRef drag) override;
    bool DragLeave(DragRef drag) override;
    OSStatus DragReceive(DragRef drag) override;

    // The drop area's side.
    bool PointInDropArea(Point) override { return false; }
    bool DragIsAcceptable(DragRef) override { return true; }
    void TrackInsertionPoint(DragRef drag) override;
    void DropData(CDropData* data) override;
    bool InsideAutoScrollArea(DragRef drag, Point global) override;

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
    virtual CGPoint GetViewDragMouse(DragRef drag);
    virtual CGPoint GlobalPointToView(Point globalPoint);

    void SetKind(OSType signature, OSType code);
    // A command event from this view to its own target, travelling up from
    // there unless handled.
    void SendCommand(UInt32 commandID);
    CHIView GetCHIView() const { return CHIView(GetViewRef()); }
    ThemeDrawState GetCurrentThemeDrawState() const;

    static OSStatus RegisterTViewPlusClass(CFStringRef classID, TViewConstructProc constructProc);
    static EventRef CreateInitializationEvent() { return TView::CreateInitializationEvent(); }
    // Lets drag-leave events still on their way reach the views that
    // accepted a drag, before a drop is handed on.
    static void WaitForDragLeaveHandlerCalls();

protected:
    bool IsDragHighlighted() const { return fDragHighlighted; }
    // For a view that hilites on behalf of another that takes the drag.
    void SetDragHighlighted(bool highlighted) { fDragHighlighted = highlighted; }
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

    // Views that accepted a drag and have not yet seen it leave.
    static int sDragCount;
};
