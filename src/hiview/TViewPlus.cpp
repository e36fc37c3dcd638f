#include "src/hiview/TViewPlus.h"

#include "base/MacErrors.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/CreateTView.h"
#include "src/hiview/HIMouseTrackingAttachment.h"
#include "src/hiview/HIViewEvents.h"
#include "src/hiview/TPostDrawEnablerView.h"
#include "src/hiview/UHIView.h"

#include <cstring>

#include <iterator>

namespace {

constexpr EventTypeSpec kViewPlusEvents[] = {
    {kEventClassControl, kEventControlInterceptSubviewClick},
    {kEventClassControl, kEventControlAddedSubControl},
    {kEventClassControl, kEventControlVisibilityChanged},
};

} // namespace

TViewPlus::TViewPlus(HIViewRef view) : TView(view), fHandler(this, &TViewPlus::HandleViewPlusEventsNonVirtual) {}

TViewPlus::~TViewPlus() {
    fHandler.Remove();
    ForgetLastClick();
}

ControlKind TViewPlus::GetKind() { return ControlKind{fKindSignature, fKindCode}; }

UInt32 TViewPlus::GetBehaviors() {
    return TView::GetBehaviors() | kControlSupportsDragAndDrop | fAdditionalBehaviors;
}

OSStatus TViewPlus::GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) {
    if (tag != kThisTag) return TView::GetData(tag, part, size, outSize, buffer);
    TViewPlus* self = this;
    if (size != Size(sizeof self)) return paramErr;
    std::memcpy(buffer, &self, sizeof self);
    *outSize = sizeof self;
    return noErr;
}

OSStatus TViewPlus::Initialize(TCarbonEvent& event) {
    OSStatus status = TView::Initialize(event);
    if (status != noErr) return status;
    fHandler.Install(GetEventTarget(), std::size(kViewPlusEvents), kViewPlusEvents);
    InitializeSelf(event);
    return noErr;
}

void TViewPlus::InitializeSelf(TCarbonEvent&) {}

OSStatus TViewPlus::ActivateInterface(Interface interface) {
    // Drops need the framework's drop areas, which are not there yet.
    if (interface == kDragAndDrop) return paramErr;
    OSStatus status = TView::ActivateInterface(interface);
    if (status != noErr) return status;
    if (interface == kMouseTracking) {
        if (!HIViewAttachment::GetHIViewAttachmentFromControlBySignature(GetCHIView(),
                                                                          HIMouseTrackingAttachment::kSignature))
            new HIMouseTrackingAttachment(GetCHIView(), this, nullptr);
    } else if (interface == kPostDrawEnabler) {
        AddPostDrawEnabler();
    }
    return noErr;
}

OSStatus TViewPlus::DectivateInterface(Interface interface) {
    if (interface != kPostDrawEnabler) return paramErr;
    CHIView enabler = GetCHIView().FindSubviewByIDFlat(kPostDrawEnablerID, false);
    if (!enabler.IsNull()) {
        enabler.RemoveFromSuperview();
        // The creation reference, which the view kept while it was in here.
        CFRelease(enabler.Get());
    }
    return noErr;
}

void TViewPlus::AddPostDrawEnabler() {
    CHIView enabler = CreateTView<TPostDrawEnablerView>(CGRectMake(0, 0, 1, 1), nullptr);
    CHIView self = GetCHIView();
    self.AddSubview(enabler);
    enabler.SetHIViewID(kPostDrawEnablerID);
    enabler.Show();
    enabler.Bind(16, 16, self);
    enabler.SetZOrder(kHIViewZOrderAbove);
}

OSStatus TViewPlus::HandleViewPlusEventsNonVirtual(EventHandlerCallRef callRef, EventRef eventRef) {
    TCarbonEvent event(eventRef);
    try {
        return HandleViewPlusEvents(callRef, event);
    } catch (const LException& e) {
        return e.GetErrorCode();
    } catch (...) {
        return eventNotHandledErr;
    }
}

OSStatus TViewPlus::HandleViewPlusEvents(EventHandlerCallRef callRef, TCarbonEvent& event) {
    if (event.GetClass() != kEventClassControl) return eventNotHandledErr;
    switch (event.GetKind()) {
    case kEventControlInterceptSubviewClick:
        InterceptClick(callRef, event);
        // The subview still gets the click.
        return eventNotHandledErr;
    case kEventControlAddedSubControl:
        return AddedSubControl(callRef, event);
    case kEventControlVisibilityChanged:
        return VisibilityChanged(callRef, event);
    default:
        return eventNotHandledErr;
    }
}

void TViewPlus::InterceptClick(EventHandlerCallRef callRef, TCarbonEvent& event) {
    EventRef mouse = nullptr;
    OSStatus status = event.GetParameter(kEventParamEventRef, typeEventRef, sizeof mouse, &mouse);
    if (status == eventParameterNotFoundErr)
        mouse = event.GetEventRef();
    else if (status != noErr || !mouse)
        return;
    if (mouse == fLastInterceptedClick) {
        ForgetLastClick();
        return;
    }
    if (!fClicksInProgress.Includes(mouse)) {
        fClicksInProgress.Add(mouse);
        try {
            TCarbonEvent mouseEvent(mouse);
            InterceptSubviewClick(callRef, mouseEvent);
        } catch (...) {
        }
        fClicksInProgress.Remove(mouse);
    }
    ForgetLastClick();
    fLastInterceptedClick = RetainEvent(mouse);
}

void TViewPlus::ForgetLastClick() {
    if (fLastInterceptedClick) ReleaseEvent(fLastInterceptedClick);
    fLastInterceptedClick = nullptr;
}

OSStatus TViewPlus::InterceptSubviewClick(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

OSStatus TViewPlus::AddedSubControl(EventHandlerCallRef, TCarbonEvent&) {
    KeepPostDrawEnablerInFront();
    return eventNotHandledErr;
}

void TViewPlus::KeepPostDrawEnablerInFront() {
    try {
        CHIView enabler = GetCHIView().FindSubviewByIDFlat(kPostDrawEnablerID, false);
        if (!enabler.IsNull()) enabler.SetZOrder(kHIViewZOrderAbove);
    } catch (...) {
    }
}

OSStatus TViewPlus::VisibilityChanged(EventHandlerCallRef, TCarbonEvent&) { return eventNotHandledErr; }

bool TViewPlus::ViewIsReallyVisible() { return GetCHIView().ReallyVisible(); }

void TViewPlus::SetAdditionalBehaviors(UInt32 bits) { fAdditionalBehaviors |= bits; }

bool TViewPlus::CanReceiveDrags() { return IsEnabled(); }

void TViewPlus::PostDraw(RgnHandle region, CGContextRef context) {
    if (fDragHighlighted) DrawDragHilite(region, context);
    if (fInsertionMark != 0) DrawDragInsertionMark(region, context, fInsertionMark);
}

void TViewPlus::DrawDragHilite(RgnHandle, CGContextRef context) {
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0.3f, 0.6f, 0.8f, 0.4f);
    CGContextSetLineWidth(context, 8);
    CGContextStrokeRect(context, CGRectInset(Bounds(), 4, 4));
    CGContextRestoreGState(context);
}

void TViewPlus::DrawDragInsertionMark(RgnHandle, CGContextRef, SInt32) {}

CGPoint TViewPlus::GetViewMouse() {
    Point mouse{};
    GetMouse(&mouse);
    return GlobalPointToView(mouse);
}

CGPoint TViewPlus::GlobalPointToView(Point globalPoint) {
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    WindowRef owner = GetOwner();
    Rect savedBounds{};
    if (owner) {
        SetPortWindowPort(owner);
        GetPortBounds(GetWindowPort(owner), &savedBounds);
        SetOrigin(0, 0);
    }
    Point local = globalPoint;
    GlobalToLocal(&local);
    if (owner) SetOrigin(savedBounds.left, savedBounds.top);
    SetPort(savedPort);
    return UHIView::ConvertFromContentView(CGPointMake(local.h, local.v), GetCHIView());
}

void TViewPlus::SetKind(OSType signature, OSType code) {
    fKindSignature = signature;
    fKindCode = code;
}

void TViewPlus::SendCommand(UInt32 commandID) {
    TCarbonEvent event(kEventClassCommand, kEventCommandProcess);
    if (!event.GetEventRef()) return;
    HICommandExtended command{};
    command.attributes = kHICommandFromControl;
    command.commandID = commandID;
    command.source.control = GetViewRef();
    event.SetParameter(kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(event, GetEventTarget());
}

ThemeDrawState TViewPlus::GetCurrentThemeDrawState() const {
    return IsActive() ? kThemeStateActive : kThemeStateInactive;
}

OSStatus TViewPlus::RegisterTViewPlusClass(CFStringRef classID, TViewConstructProc constructProc) {
    return RegisterSubclass(classID, constructProc);
}
